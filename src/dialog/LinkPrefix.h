#pragma once

#include <string>
#include <string_view>

// The address as the link panel files it: unchanged when it begins with "http://", "ftp://"
// or "mailto:" in any case, otherwise with "http://" in front. Only the beginning counts, and
// only these three: any other scheme is taken for a host name.
std::string AddressWithPrefix(std::string_view address);
