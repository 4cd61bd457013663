#pragma once

#include <string_view>

namespace platform {

// Whether the desktop has a program that opens files of this MIME type (or one of its other
// names), so that handing such a file to the desktop shows it rather than nothing.
bool HasViewerFor(std::string_view mimeType, std::string_view otherName = {});

} // namespace platform
