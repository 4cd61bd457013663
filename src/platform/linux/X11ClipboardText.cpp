#include "platform/ClipboardText.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

// The CLIPBOARD selection read the way the X11 clipboard protocol (ICCCM) lays down: ask the
// owner to convert it to UTF8_STRING (or STRING) into a property of our own window, look at
// the property's size before reading it, and take an incremental (INCR) transfer chunk by
// chunk. A text over the limit is refused from its size, so it never crosses the connection.
// Before the text, the list of targets tells whether the owner marks the copy as a secret.

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

std::string latin1ToUtf8(std::string_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

class SelectionReader
{
public:
    SelectionReader(std::size_t limit, std::chrono::milliseconds timeout)
        : m_limit(limit), m_timeout(timeout), m_deadline(Clock::now() + timeout)
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screen.rem; ++i)
            xcb_screen_next(&screen);
        if (!screen.rem)
            return;
        // A window of our own, never shown, that receives the text and tells of its changes.
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        m_property = atom("PELVOR_CLIPBOARD");
        m_targets = atom("TARGETS");
        m_secretHint = atom("x-kde-passwordManagerHint");
        m_ready = m_clipboard && m_utf8 && m_incr && m_property && m_targets && m_secretHint &&
                  !xcb_connection_has_error(m_connection);
    }

    ~SelectionReader()
    {
        // Closing the connection destroys the window, which also ends a transfer we refused.
        xcb_disconnect(m_connection);
    }

    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    ClipboardText read()
    {
        if (!m_ready)
            return {};
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
        if (!owner || owner->owner == XCB_NONE)
            return {ClipboardText::State::NoText, {}};
        if (markedSecret())
            return {ClipboardText::State::Secret, {}};
        bool refused = false;
        ClipboardText text = convert(m_utf8, m_limit, refused);
        // An owner of the old kind offers Latin-1 text only.
        if (refused) {
            text = convert(XCB_ATOM_STRING, m_limit, refused);
            if (text.state == ClipboardText::State::Text)
                text.text = latin1ToUtf8(text.text);
        }
        return text;
    }

private:
    // Whether the owner offers the password managers' hint, and it says "secret". An owner that
    // lists no targets marks nothing.
    bool markedSecret()
    {
        constexpr std::size_t kLongestList = 64 * 1024;
        bool refused = false;
        const ClipboardText targets = convert(m_targets, kLongestList, refused);
        if (targets.state != ClipboardText::State::Text)
            return false;
        bool offered = false;
        for (std::size_t i = 0; i + sizeof(xcb_atom_t) <= targets.text.size(); i += sizeof(xcb_atom_t)) {
            xcb_atom_t target = XCB_NONE;
            std::memcpy(&target, targets.text.data() + i, sizeof target);
            offered = offered || target == m_secretHint;
        }
        if (!offered)
            return false;
        const ClipboardText hint = convert(m_secretHint, 64, refused);
        return hint.state == ClipboardText::State::Text && hint.text == "secret";
    }

    xcb_atom_t atom(const char* name)
    {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // The next event that `wanted` accepts, or none once the deadline has passed.
    Reply<xcb_generic_event_t> waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                                       Clock::time_point deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                Reply<xcb_generic_event_t> owned(event);
                if (wanted(*owned))
                    return owned;
            }
            if (xcb_connection_has_error(m_connection))
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, static_cast<int>(left.count()));
        }
    }

    static int eventType(const xcb_generic_event_t& event) { return event.response_type & 0x7F; }

    // The property's type and size in bytes, without its contents.
    Reply<xcb_get_property_reply_t> propertyHead()
    {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr));
    }

    // Reads `size` bytes of the property and deletes it, which tells the owner they arrived.
    bool takeProperty(std::size_t size, std::string& text)
    {
        const Reply<xcb_get_property_reply_t> body(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             static_cast<std::uint32_t>((size + 3) / 4)),
            nullptr));
        if (!body)
            return false;
        const int length = xcb_get_property_value_length(body.get());
        text.append(static_cast<const char*>(xcb_get_property_value(body.get())),
                    static_cast<std::size_t>(length));
        return true;
    }

    void deleteProperty()
    {
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
    }

    ClipboardText convert(xcb_atom_t target, std::size_t limit, bool& refused)
    {
        refused = false;
        xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        const Reply<xcb_generic_event_t> event = waitFor(
            [this](const xcb_generic_event_t& e) {
                if (eventType(e) != XCB_SELECTION_NOTIFY)
                    return false;
                const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
                return notify.requestor == m_window && notify.selection == m_clipboard;
            },
            m_deadline);
        if (!event)
            return {ClipboardText::State::NoText, {}};
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property == XCB_NONE) {
            refused = true;
            return {ClipboardText::State::NoText, {}};
        }
        const Reply<xcb_get_property_reply_t> head = propertyHead();
        if (!head)
            return {ClipboardText::State::NoText, {}};
        if (head->type == m_incr)
            return incremental(limit);
        if (head->bytes_after > limit) {
            deleteProperty();
            return {ClipboardText::State::TooLong, {}};
        }
        ClipboardText text{ClipboardText::State::Text, {}};
        if (!takeProperty(head->bytes_after, text.text))
            return {ClipboardText::State::NoText, {}};
        return text;
    }

    // An incremental transfer: the owner first announces (a lower bound of) the size, then
    // sends the text in chunks, each after we deleted the one before; an empty chunk ends it.
    // A chunk is measured before it is read, so a chunk that passes the limit stays with the
    // X server.
    ClipboardText incremental(std::size_t limit)
    {
        const Reply<xcb_get_property_reply_t> announced(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_window, m_property, m_incr, 0, 1), nullptr));
        if (!announced)
            return {ClipboardText::State::NoText, {}};
        // Some owners (xclip) announce no size at all; then the first chunk tells.
        const bool sizeGiven = xcb_get_property_value_length(announced.get()) >= 4;
        std::uint32_t size = 0;
        if (sizeGiven)
            std::memcpy(&size, xcb_get_property_value(announced.get()), sizeof size);
        // Refused before the first chunk moves: deleting the announcement would start it. An
        // owner that announces its size gives up a transfer that does not start in time.
        if (size > limit)
            return {ClipboardText::State::TooLong, {}};
        deleteProperty();
        ClipboardText text{ClipboardText::State::Text, {}};
        for (;;) {
            const Reply<xcb_get_property_reply_t> head = nextChunk(m_deadline);
            if (!head)
                return {ClipboardText::State::NoText, {}};
            if (head->bytes_after == 0) {
                deleteProperty();
                return text;
            }
            if (text.text.size() + head->bytes_after > limit) {
                // An owner that gave no size serves no one else until the transfer has ended
                // (xclip waits for ever): it is run to its end, each chunk deleted unread.
                // One that announced less than it sends is stopped here.
                if (!sizeGiven)
                    drain();
                return {ClipboardText::State::TooLong, {}};
            }
            if (!takeProperty(head->bytes_after, text.text))
                return {ClipboardText::State::NoText, {}};
        }
    }

    // The head of the next chunk of an incremental transfer, once the owner has put it in place.
    Reply<xcb_get_property_reply_t> nextChunk(Clock::time_point deadline)
    {
        const Reply<xcb_generic_event_t> event = waitFor(
            [this](const xcb_generic_event_t& e) {
                if (eventType(e) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return notify.window == m_window && notify.atom == m_property &&
                       notify.state == XCB_PROPERTY_NEW_VALUE;
            },
            deadline);
        return event ? propertyHead() : nullptr;
    }

    // Takes the rest of a refused transfer without reading it: each chunk deleted as it comes,
    // up to the empty one. The chunks pass between the owner and the X server alone. Each must
    // come within the reader's wait, and the whole within a few of them.
    void drain()
    {
        const Clock::time_point end = Clock::now() + kDrainWaits * m_timeout;
        for (;;) {
            deleteProperty();
            const Reply<xcb_get_property_reply_t> head = nextChunk(std::min(end, Clock::now() + m_timeout));
            if (!head)
                return;
            if (head->bytes_after == 0) {
                deleteProperty();
                return;
            }
        }
    }

    static constexpr int kDrainWaits = 5;
    std::size_t m_limit;
    std::chrono::milliseconds m_timeout;
    Clock::time_point m_deadline;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_secretHint = XCB_NONE;
    bool m_ready = false;
};

} // namespace

ClipboardText ReadClipboardText(std::size_t limit, std::chrono::milliseconds timeout)
{
    // Without a display named there is no X server of ours to ask.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return {};
    SelectionReader reader(limit, timeout);
    return reader.read();
}

} // namespace platform
