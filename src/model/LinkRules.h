#pragma once

#include <string>
#include <string_view>

// Rules on texts that the main window's commands share.

// Whether an address ends in a file name with an extension: after a leading "http://",
// "https://" or "ftp://" is dropped, the text holds a "/" and a "." and nothing after its last
// "." is a "/". An absolute file name and a "file:" address are tested whole.
bool IsFileAddress(std::string_view address);

// The text with every "&" removed: a menu caption made fit for a title or a tooltip.
std::string StripAmpersands(std::string_view text);

// Whether a text has the shape of a mail address: after a leading "mailto:" is dropped, one
// "@" with at least one "." behind it.
bool IsMailAddress(std::string_view text);

// The kinds of link a copied text can be offered as.
enum class TLinkKind { None, Document, Web, Mail, Ftp };

// Which kinds the clipboard watcher offers.
struct TClipboardKinds
{
    bool files = true;
    bool http = true;
    bool mail = true;
    bool ftp = true;
};

// The text without its fragment and query: cut at the first "#", then at the first "?".
std::string CutFragmentAndQuery(std::string text);

// The kind a copied text (lower-cased and cut) is offered as, tried in the order documents,
// web ("http://" and "https://"), mail, ftp; `maskMatched` tells whether a file mask matched it.
TLinkKind CopiedLinkKind(std::string_view text, bool maskMatched, const TClipboardKinds& kinds);

// The text without the line breaks, blanks and tabs at its end: a line copied from a terminal
// or an editor often brings its line break along.
std::string_view WithoutTrailingBlanks(std::string_view text);
