/*
 * Maps link states and reasons to the fixed English words plvtool prints. StateWord names a state,
 * and DetailText builds the detail column from a result's address, reason or status code.
 */
#include "linkcheck/LinkResult.h"

namespace linkcheck {

// Skipped breaks out of the switch to share the fallback, so a value outside the enum also reads
// "skipped".
const char* StateWord(LinkState state)
{
    switch (state) {
    case LinkState::Fine:
        return "fine";
    case LinkState::Moved:
        return "moved";
    case LinkState::Dead:
        return "dead";
    case LinkState::Skipped:
        break;
    }
    return "skipped";
}

std::string DetailText(const LinkResult& result)
{
    // A moved link always shows its new address, whatever its reason or status.
    if (result.state == LinkState::Moved)
        return result.finalAddress;
    switch (result.reason) {
    case LinkReason::None:
        break;
    case LinkReason::UnknownHost:
        return "unknown host";
    case LinkReason::Refused:
        return "connection refused";
    case LinkReason::Timeout:
        return "timeout";
    case LinkReason::RedirectLoop:
        return "redirect loop";
    case LinkReason::TooManyRedirects:
        return "too many redirects";
    case LinkReason::NetworkError:
        return result.errorText;
    case LinkReason::NotChecked:
        return "not a web or ftp address";
    case LinkReason::NoNetwork:
        return "no network";
    }
    // Reason None falls through to the bare status number; a dead link with status 404 gives
    // "404", a fine one with 200 gives "200".
    return std::to_string(result.status);
}

} // namespace linkcheck
