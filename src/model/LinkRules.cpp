/*
 * Text tests and small edits that the main window's commands share. CopiedLinkKind combines
 * IsFileAddress and IsMailAddress with the clipboard watcher's settings to choose what a copied
 * text is offered as.
 */
#include "model/LinkRules.h"

#include <algorithm>

bool IsFileAddress(std::string_view address)
{
    // The prefix is looked for anywhere but always cut from the front, and only in lower case;
    // "https://" only where it begins the address.
    if (address.starts_with("https://"))
        address.remove_prefix(8);
    else if (address.find("http://") != std::string_view::npos)
        address.remove_prefix(std::min<std::size_t>(7, address.size()));
    else if (address.find("ftp://") != std::string_view::npos)
        address.remove_prefix(std::min<std::size_t>(6, address.size()));
    if (address.find('/') == std::string_view::npos || address.find('.') == std::string_view::npos)
        return false;
    const std::string_view extension = address.substr(address.rfind('.') + 1);
    return extension.find('/') == std::string_view::npos;
}

std::string StripAmpersands(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
        if (c != '&')
            result += c;
    return result;
}

bool IsMailAddress(std::string_view text)
{
    if (text.find("mailto:") != std::string_view::npos)
        text.remove_prefix(std::min<std::size_t>(7, text.size()));
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos)
        return false;
    const std::string_view domain = text.substr(at + 1);
    return domain.find('@') == std::string_view::npos && domain.find('.') != std::string_view::npos;
}

std::string CutFragmentAndQuery(std::string text)
{
    // The "#" is cut first, so a "?" inside the fragment is already gone before the query is
    // looked for.
    if (const std::size_t hash = text.find('#'); hash != std::string::npos)
        text.erase(hash);
    if (const std::size_t query = text.find('?'); query != std::string::npos)
        text.erase(query);
    return text;
}

TLinkKind CopiedLinkKind(std::string_view text, bool maskMatched, const TClipboardKinds& kinds)
{
    const bool file = IsFileAddress(text);
    // The file test comes first, and the web and ftp tests both require that it failed. An http or
    // ftp address ending in a file name is therefore never offered as web or ftp.
    if (kinds.files && file && maskMatched)
        return TLinkKind::Document;
    if (kinds.http && (text.starts_with("http://") || text.starts_with("https://")) && !file)
        return TLinkKind::Web;
    if (kinds.mail && text.starts_with("mailto:") && IsMailAddress(text))
        return TLinkKind::Mail;
    if (kinds.ftp && text.starts_with("ftp://") && !file)
        return TLinkKind::Ftp;
    return TLinkKind::None;
}

std::string_view WithoutTrailingBlanks(std::string_view text)
{
    // An empty or all-blank text finds no other character and yields an empty view.
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}
