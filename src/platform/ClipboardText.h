#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// The text on the system clipboard as the clipboard watcher reads it.
struct ClipboardText
{
    enum class State {
        // No clipboard the program can read by itself here (no X server, another window
        // system); the caller reads the clipboard through its toolkit instead.
        Unavailable,
        // The clipboard holds no text, or its owner did not answer in time.
        NoText,
        // `text` holds the text, UTF-8.
        Text,
        // The text is longer than the limit; it was not fetched.
        TooLong,
        // The copy is marked as a secret (a password manager's); its text was not fetched.
        Secret,
    };
    State state = State::Unavailable;
    std::string text;
};

// Reads the clipboard's text if it is at most `limit` bytes long. A longer text is recognised
// from its announced size and never transferred, so a copy of hundreds of megabytes costs
// no more than a short one. Waits at most `timeout` for the clipboard's owner. On X11 this is
// the CLIPBOARD selection, read over a connection and window of its own. A copy that its owner
// marks as a secret (the target "x-kde-passwordManagerHint" holding "secret", as password
// managers mark what they copy) is never read.
ClipboardText ReadClipboardText(std::size_t limit, std::chrono::milliseconds timeout);

} // namespace platform
