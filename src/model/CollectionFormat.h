#pragma once

#include <cstdint>
#include <string_view>

// The collection file: the magic, then one record per category in tree order. All integers
// are 32-bit little-endian; a string is its byte length followed by its bytes.
inline constexpr std::string_view kCollectionMagic = "PLVOR";

// The least a link takes: two empty strings.
inline constexpr std::uint64_t kMinLinkSize = 8;
// The least a category record takes: empty caption and image name, no links, no children.
inline constexpr std::uint64_t kMinRecordSize = 16;
