#include "model/SameLink.h"

#include "platform/Text.h"

#include <algorithm>
#include <vector>

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The length of the scheme in front of the first ":", by the rule of AddressWithPrefix, or 0.
std::size_t schemeLength(std::string_view address)
{
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon < 2 || !isAsciiLetter(address[0]))
        return 0;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = address[i];
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return colon;
}

void appendLower(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // A host in letters beyond ASCII: the platform's rules for them.
            platform::AppendLowerUtf8(out, text);
            return;
        }
    }
    for (const char c : text)
        out += asciiLower(c);
}

// Puts the digits of every percent-escape from `start` on in upper case.
void upperEscapesFrom(std::string& out, std::size_t start)
{
    for (std::size_t i = start; i + 2 < out.size(); ++i) {
        if (out[i] == '%' && isHexDigit(out[i + 1]) && isHexDigit(out[i + 2])) {
            out[i + 1] = asciiUpper(out[i + 1]);
            out[i + 2] = asciiUpper(out[i + 2]);
            i += 2;
        }
    }
}

void appendEscapesUpper(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out += text;
    upperEscapesFrom(out, start);
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (asciiLower(text[i]) != lower[i])
            return false;
    return true;
}

bool isTrackingParameter(std::string_view name)
{
    if (name.size() >= 4 && equalsIgnoringCase(name.substr(0, 4), "utm_"))
        return true;
    return equalsIgnoringCase(name, "fbclid") || equalsIgnoringCase(name, "gclid") ||
           equalsIgnoringCase(name, "mc_cid") || equalsIgnoringCase(name, "mc_eid");
}

bool isDefaultPort(std::string_view scheme, std::string_view port)
{
    // The scheme is in lower case already.
    return port.empty() || (scheme == "http" && port == "80") || (scheme == "https" && port == "443") ||
           (scheme == "ftp" && port == "21");
}

void appendAuthority(std::string& out, std::string_view scheme, std::string_view authority)
{
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        appendEscapesUpper(out, authority.substr(0, at + 1));
        authority.remove_prefix(at + 1);
    }
    // The port follows the last ":" that is not inside the brackets of an IPv6 address.
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        const bool digits =
            std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && isDefaultPort(scheme, port))
            authority = authority.substr(0, colon);
    }
    const std::size_t hostStart = out.size();
    appendLower(out, authority);
    upperEscapesFrom(out, hostStart);
}

void appendQuery(std::string& out, std::string_view query)
{
    // Scratch space of the thread, so that a key costs no allocation once it has grown.
    thread_local std::string escaped;
    thread_local std::vector<std::string_view> parameters;
    escaped.clear();
    parameters.clear();
    appendEscapesUpper(escaped, query);
    std::string_view rest = escaped;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view parameter = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (!parameter.empty() && !isTrackingParameter(parameter.substr(0, parameter.find('='))))
            parameters.push_back(parameter);
    }
    if (parameters.empty())
        return;
    if (parameters.size() > 1)
        std::stable_sort(parameters.begin(), parameters.end(), [](std::string_view a, std::string_view b) {
            return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
        });
    out += '?';
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i)
            out += '&';
        out += parameters[i];
    }
}

} // namespace

void AppendSameLinkKey(std::string& out, std::string_view address)
{
    std::string_view scheme = "http";
    std::string_view rest;
    bool authority = true;
    if (const std::size_t length = schemeLength(address)) {
        scheme = address.substr(0, length);
        rest = address.substr(length + 1);
        authority = rest.starts_with("//");
        if (authority)
            rest.remove_prefix(2);
    } else if (address.starts_with('/')) {
        out += address;
        return;
    } else {
        // Filed with "http://" in front.
        rest = address;
    }
    const std::size_t schemeStart = out.size();
    appendLower(out, scheme);
    // A copy: `out` may move as it grows. Short enough to need no allocation.
    const std::string lowerScheme = out.substr(schemeStart);
    out += ':';
    if (!authority) {
        // mailto:, news: and the like have no host or path to speak of.
        appendEscapesUpper(out, rest);
        return;
    }
    out += "//";
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    appendAuthority(out, lowerScheme, rest.substr(0, authorityEnd));
    rest.remove_prefix(authorityEnd);

    const std::size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    std::string_view path = rest.substr(0, pathEnd);
    if (path.ends_with('/'))
        path.remove_suffix(1);
    appendEscapesUpper(out, path);
    rest.remove_prefix(pathEnd);

    if (rest.starts_with('?')) {
        const std::size_t queryEnd = std::min(rest.find('#'), rest.size());
        appendQuery(out, rest.substr(1, queryEnd - 1));
        rest.remove_prefix(queryEnd);
    }
    if (rest.starts_with('#'))
        appendEscapesUpper(out, rest);
}

std::string SameLinkKey(std::string_view address)
{
    std::string key;
    key.reserve(address.size() + 8);
    AppendSameLinkKey(key, address);
    return key;
}

bool IsSameLink(std::string_view a, std::string_view b)
{
    return SameLinkKey(a) == SameLinkKey(b);
}
