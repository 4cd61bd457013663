#pragma once

#include <string_view>

namespace platform {

// True when the whole text matches the file mask: "*" stands for any run of characters (also
// none), "?" for exactly one, a set such as [abc] or [a-z] for one character of the set and
// [!abc] for one character outside it; letters match without regard to case. Raises EMaskError
// for a mask that cannot be read (an unclosed "["). Takes time in proportion to the lengths of
// text and mask multiplied, whatever the mask.
bool MatchesMask(std::string_view text, std::string_view mask);

// False for a mask that MatchesMask cannot read.
bool IsValidMask(std::string_view mask);

} // namespace platform
