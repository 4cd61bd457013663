#pragma once

#include <string>
#include <string_view>

// Whether two addresses are the same link, however each was spelled. Two addresses are the
// same link when their keys are equal. The key is the address as the link panel files it
// (AddressWithPrefix), with
// - the scheme and the host in lower case;
// - the default port dropped (":80" for http, ":443" for https, ":21" for ftp);
// - one "/" at the end of the path dropped, so that an empty path and "/" are one;
// - the tracking parameters of the query (utm_*, fbclid, gclid, mc_cid, mc_eid) dropped and
//   the others put in the order of their names (the values of a repeated name keep theirs);
// - the hexadecimal digits of percent-escapes in upper case.
// The fragment counts, and "http" and "https" stay apart. A name of a document ("/home/...")
// is its own key, as filed.
std::string SameLinkKey(std::string_view address);

// The key appended to `out`; costs no allocation once `out` and the scratch space have grown.
void AppendSameLinkKey(std::string& out, std::string_view address);

// The key as a view: of the address itself where the key is the start of it, as it is for most
// addresses, so that no copy is made; else of `scratch`, which it fills.
std::string_view SameLinkKeyView(std::string_view address, std::string& scratch);

bool IsSameLink(std::string_view a, std::string_view b);
