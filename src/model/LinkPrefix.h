#pragma once

#include <string>
#include <string_view>

// The address as the link panel files it: unchanged when it begins with a scheme (two or more
// characters, a letter first, then letters, digits, "+", "-" or ".", followed by ":"), such as
// "https:", "ftp:", "mailto:" or "file:", in any case, or when it is an absolute file name
// ("/home/anna/notes.html"); otherwise, a bare host name for instance, with "http://" in front.
// Only the beginning counts. One letter before the colon is a drive letter, not a scheme.
std::string AddressWithPrefix(std::string_view address);
