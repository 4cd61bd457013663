#pragma once

#include <string>

namespace linkcheck {

// What a check found out about one link.
enum class LinkState { Fine, Moved, Dead, Skipped };

// Why a link is dead or skipped when no status code says it.
enum class LinkReason {
    None,             // the status code (or FTP reply code) tells
    UnknownHost,      // the host name does not resolve
    Refused,          // nothing listens at the host's port
    Timeout,          // no answer in time
    RedirectLoop,     // a redirect leads back to an address seen before
    TooManyRedirects, // more redirects than the limit
    NetworkError,     // any other failure of the connection; `errorText` says which
    NotChecked,       // neither a web nor an ftp address
    NoNetwork,        // not checked: no host at all could be reached
};

struct LinkResult
{
    LinkState state = LinkState::Skipped;
    LinkReason reason = LinkReason::None;
    // The last HTTP status, or the FTP server's reply code; 0 when none came.
    int status = 0;
    // For a moved link: where the address leads now, the address to keep instead (UTF-8).
    std::string finalAddress;
    // For a network error: the network library's description (UTF-8).
    std::string errorText;
};

// The word plvtool prints for a state: dead, moved, fine or skipped.
const char* StateWord(LinkState state);
// The detail plvtool prints: the final address of a moved link, the status code, or the reason
// in a few English words.
std::string DetailText(const LinkResult& result);

} // namespace linkcheck
