#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether the desktop has a program that opens files of this MIME type (or one of its other
// names), so that handing such a file to the desktop shows it rather than nothing.
bool HasViewerFor(std::string_view mimeType, std::string_view otherName = {});

// The desktop's command that opens a file in the program registered for its type and ends with
// exit code 0 only when one took it (xdg-open); empty where the system has no such command.
std::string DesktopOpener();

} // namespace platform
