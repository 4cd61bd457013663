#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Calls `found` with the name (without its folder) of every file in `folder` whose name matches
// the file mask (MatchesMask: without regard to case), in the order in which the file system
// gives them. Only regular files and links to them are listed: folders, named pipes, devices and
// dangling links are passed over; hidden files are not. A folder that does not exist or cannot
// be read calls nothing.
void EnumFiles(const std::string& folder, std::string_view mask,
               const std::function<void(const std::string&)>& found);

} // namespace platform
