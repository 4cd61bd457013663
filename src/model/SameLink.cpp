#include "model/SameLink.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <optional>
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

bool isSchemeCharacter(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The length of the scheme in front of the first ":", by the rule of AddressWithPrefix, or 0.
std::size_t schemeLength(std::string_view address)
{
    if (address.empty() || !isAsciiLetter(address[0]))
        return 0;
    std::size_t i = 1;
    while (i < address.size() && isSchemeCharacter(address[i]))
        ++i;
    return i >= 2 && i < address.size() && address[i] == ':' ? i : 0;
}

// The first position of one of the characters of `set`, or the text's size. A plain loop: the
// library's find_first_of looks each character up in the set with a call of its own.
template <std::size_t N> std::size_t findAny(std::string_view text, const char (&set)[N])
{
    for (std::size_t i = 0; i < text.size(); ++i)
        for (std::size_t k = 0; k + 1 < N; ++k)
            if (text[i] == set[k])
                return i;
    return text.size();
}

void appendLower(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            // A host in letters beyond ASCII: the platform's rules for them.
            out.resize(start);
            platform::AppendLowerUtf8(out, text);
            return;
        }
        to[i] = asciiLower(text[i]);
    }
}

// Puts the digits of every percent-escape from `start` on in upper case.
void upperEscapesFrom(std::string& out, std::size_t start)
{
    if (out.find('%', start) == std::string::npos)
        return;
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
    return port.empty() || (port == "80" && equalsIgnoringCase(scheme, "http")) ||
           (port == "443" && equalsIgnoringCase(scheme, "https")) ||
           (port == "21" && equalsIgnoringCase(scheme, "ftp"));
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
    if (colon != std::string_view::npos &&
        (!authority.starts_with('[') || authority.find(']', colon) == std::string_view::npos)) {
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

// What each byte means to the look for addresses that are their own key: one test of a table
// a byte, rather than a row of comparisons.
enum : unsigned char {
    kEndsHost = 1,        // "/", "?", "#"
    kNotInOwnKeyHost = 2, // upper-case letters, ":", "@", "%", bytes beyond ASCII
    kEndsPath = 4,        // "#"
    kNotInOwnKeyPath = 8, // "%", "?"
    kLowerScheme = 16,    // what a scheme in lower case holds
};

constexpr auto kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        unsigned char k = 0;
        if (c == '/' || c == '?' || c == '#')
            k |= kEndsHost;
        if ((c >= 'A' && c <= 'Z') || c >= 0x80 || c == ':' || c == '@' || c == '%')
            k |= kNotInOwnKeyHost;
        if (c == '#')
            k |= kEndsPath;
        if (c == '%' || c == '?')
            k |= kNotInOwnKeyPath;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')
            k |= kLowerScheme;
        kinds[static_cast<std::size_t>(c)] = k;
    }
    return kinds;
}();

unsigned char kindOf(char c)
{
    return kByteKinds[static_cast<unsigned char>(c)];
}

// How much of the start of `address` is its key, when the key is the start of it: the scheme
// and host in lower case, no port, user, percent-escape or query, and no "/" at the end of the
// path but right at the end of the address. None otherwise.
std::optional<std::size_t> keyIsStartOf(std::string_view address)
{
    const std::size_t n = address.size();
    if (address.starts_with('/'))
        return n;
    if (n == 0 || address[0] < 'a' || address[0] > 'z')
        return std::nullopt;
    std::size_t i = 1;
    while (i < n && (kindOf(address[i]) & kLowerScheme))
        ++i;
    if (i < 2 || i + 2 >= n || address[i] != ':' || address[i + 1] != '/' || address[i + 2] != '/')
        return std::nullopt;
    i += 3;
    unsigned char kind = 0;
    while (i < n && !((kind = kindOf(address[i])) & (kEndsHost | kNotInOwnKeyHost)))
        ++i;
    if (i < n && !(kind & kEndsHost))
        return std::nullopt;
    const std::size_t pathStart = i;
    while (i < n && !((kind = kindOf(address[i])) & (kEndsPath | kNotInOwnKeyPath)))
        ++i;
    if (i < n && !(kind & kEndsPath))
        return std::nullopt;
    if (address.find('%', i) != std::string_view::npos)
        return std::nullopt;
    if (i > pathStart && address[i - 1] == '/')
        return i == n ? std::optional<std::size_t>(n - 1) : std::nullopt;
    return n;
}

} // namespace

std::string_view SameLinkKeyView(std::string_view address, std::string& scratch)
{
    if (const std::optional<std::size_t> length = keyIsStartOf(address))
        return address.substr(0, *length);
    scratch.clear();
    AppendSameLinkKey(scratch, address);
    return scratch;
}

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
    out.reserve(out.size() + scheme.size() + rest.size() + 4);
    appendLower(out, scheme);
    out += ':';
    if (!authority) {
        // mailto:, news: and the like have no host or path to speak of.
        appendEscapesUpper(out, rest);
        return;
    }
    out += "//";
    const std::size_t authorityEnd = findAny(rest, "/?#");
    appendAuthority(out, scheme, rest.substr(0, authorityEnd));
    rest.remove_prefix(authorityEnd);

    const std::size_t pathEnd = findAny(rest, "?#");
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
