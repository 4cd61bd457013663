#pragma once

#include <string>
#include <string_view>

// Rules on texts that the main window's commands share.

// Whether an address ends in a file name with an extension: after a leading "http://" or
// "ftp://" is dropped, the text holds a "/" and a "." and nothing after its last "." is a "/".
bool IsFileAddress(std::string_view address);

// The text with every "&" removed: a menu caption made fit for a title or a tooltip.
std::string StripAmpersands(std::string_view text);
