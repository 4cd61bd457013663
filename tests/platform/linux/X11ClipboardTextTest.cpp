// The clipboard reader on a real X server: texts copied by xclip, and owners of our own that
// hand over their text incrementally or never answer.
#include "platform/ClipboardText.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::ClipboardText;
using platform::ReadClipboardText;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kLimit = 8192;

// Hands `text` to xclip as the clipboard's owner.
void copyWithXclip(const std::string& text)
{
    if (FILE* pipe = ::popen("xclip -selection clipboard >/dev/null 2>&1", "w")) {
        std::fwrite(text.data(), 1, text.size(), pipe);
        ::pclose(pipe);
    }
}

// The reader's answer once the clipboard shows a state other than `before`; xclip takes the
// selection a moment after it has read its input.
ClipboardText readOnceChanged(const std::function<bool(const ClipboardText&)>& arrived)
{
    ClipboardText read;
    for (int i = 0; i < 50; ++i) {
        read = ReadClipboardText(kLimit, 2000ms);
        if (arrived(read))
            break;
        std::this_thread::sleep_for(100ms);
    }
    return read;
}

// An owner of the CLIPBOARD selection run on a thread of its own: it announces an incremental
// transfer of `announced` bytes and sends `text` in chunks of `chunk` bytes, each once the
// one before is taken; or, made silent, it never answers a request.
class IncrementalOwner
{
public:
    IncrementalOwner(std::string text, std::uint32_t announced, std::size_t chunk, bool answers = true)
        : m_text(std::move(text)), m_announced(announced), m_chunk(chunk), m_answers(answers)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        m_thread = std::thread([this] { serve(); });
    }

    ~IncrementalOwner()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    int chunksSent() const { return m_chunksSent; }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    void serve()
    {
        while (!m_stop) {
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                handle(*event);
                std::free(event);
            }
        }
    }

    void handle(const xcb_generic_event_t& event)
    {
        const int type = event.response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST && m_answers) {
            const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            notify.property = XCB_NONE;
            if (request.target == m_utf8) {
                m_requestor = request.requestor;
                m_property = request.property;
                m_sent = 0;
                m_finished = false;
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(m_connection, m_requestor, XCB_CW_EVENT_MASK, &mask);
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_requestor, m_property, m_incr, 32,
                                    1, &m_announced);
                notify.property = request.property;
            }
            xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
            xcb_flush(m_connection);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (change.window != m_requestor || change.atom != m_property ||
                change.state != XCB_PROPERTY_DELETE || m_finished)
                return;
            // The reader took the last piece: the next one, or the empty one that ends it.
            const std::size_t size = std::min(m_chunk, m_text.size() - m_sent);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_requestor, m_property, m_utf8, 8,
                                static_cast<std::uint32_t>(size), m_text.data() + m_sent);
            xcb_flush(m_connection);
            m_sent += size;
            if (size == 0)
                m_finished = true;
            else
                ++m_chunksSent;
        }
    }

    std::string m_text;
    std::uint32_t m_announced;
    std::size_t m_chunk;
    bool m_answers;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_window_t m_requestor = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    std::size_t m_sent = 0;
    bool m_finished = false;
    std::atomic<int> m_chunksSent{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// An owner of the CLIPBOARD selection that lists its targets, among them the password managers'
// hint with `hint` as its value when that is given, and counts the requests for its text.
class MarkingOwner
{
public:
    MarkingOwner(std::string text, std::optional<std::string> hint)
        : m_text(std::move(text)), m_hint(std::move(hint))
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_utf8 = atom("UTF8_STRING");
        m_targets = atom("TARGETS");
        m_hintAtom = atom("x-kde-passwordManagerHint");
        xcb_set_selection_owner(m_connection, m_window, atom("CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&descriptor, 1, 20);
                while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                        answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                    std::free(event);
                }
            }
        });
    }

    ~MarkingOwner()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    int textRequests() const { return m_textRequests; }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        if (request.target == m_targets) {
            std::vector<xcb_atom_t> targets{m_targets, m_utf8};
            if (m_hint)
                targets.push_back(m_hintAtom);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(targets.size()),
                                targets.data());
        } else if (request.target == m_hintAtom && m_hint) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                m_hintAtom, 8, static_cast<std::uint32_t>(m_hint->size()), m_hint->data());
        } else if (request.target == m_utf8) {
            ++m_textRequests;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                m_utf8, 8, static_cast<std::uint32_t>(m_text.size()), m_text.data());
        } else {
            notify.property = XCB_NONE;
        }
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    std::string m_text;
    std::optional<std::string> m_hint;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_hintAtom = XCB_NONE;
    std::atomic<int> m_textRequests{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class X11ClipboardText : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server"; }
};

} // namespace

TEST_F(X11ClipboardText, TextsCopiedByAnotherProgramUpToTheLimit)
{
    struct Case
    {
        std::string copied;
        ClipboardText::State state;
    };
    const Case cases[] = {
        {"https://example.org/page\n", ClipboardText::State::Text},
        {"https://пример.рф/", ClipboardText::State::Text},
        {"http://a.b/" + std::string(kLimit - 11, 'x'), ClipboardText::State::Text},
        {"http://a.b/" + std::string(kLimit - 10, 'y'), ClipboardText::State::TooLong},
        // Put into the property whole, and refused from the property's size.
        {std::string(300 * 1024, 'z'), ClipboardText::State::TooLong},
        // Large enough for xclip to hand it over incrementally, announcing no size: refused
        // from the size of its first piece.
        {std::string(24 * 1024 * 1024, 'w'), ClipboardText::State::TooLong},
        {"http://last.example/", ClipboardText::State::Text},
    };
    for (const Case& c : cases) {
        copyWithXclip(c.copied);
        const ClipboardText read = readOnceChanged([&](const ClipboardText& r) {
            return r.state == c.state && (r.state != ClipboardText::State::Text || r.text == c.copied);
        });
        EXPECT_EQ(read.state, c.state) << c.copied.substr(0, 40) << " (" << c.copied.size() << " bytes)";
        if (c.state == ClipboardText::State::Text) {
            EXPECT_EQ(read.text, c.copied);
        } else {
            EXPECT_TRUE(read.text.empty());
        }
    }
}

TEST_F(X11ClipboardText, IncrementalTransfersAreTakenPieceByPieceAndStoppedPastTheLimit)
{
    {
        const std::string text = "https://example.org/" + std::string(3000, 'a');
        IncrementalOwner owner(text, static_cast<std::uint32_t>(text.size()), 1000);
        const ClipboardText read = ReadClipboardText(kLimit, 2000ms);
        EXPECT_EQ(read.state, ClipboardText::State::Text);
        EXPECT_EQ(read.text, text);
        EXPECT_EQ(owner.chunksSent(), 4);
    }
    {
        IncrementalOwner owner(std::string(1024 * 1024, 'b'), 1024 * 1024, 4096);
        EXPECT_EQ(ReadClipboardText(kLimit, 2000ms).state, ClipboardText::State::TooLong);
        EXPECT_EQ(owner.chunksSent(), 0) << "refused from the announced size";
    }
    {
        // An owner that announces less than it sends is stopped as soon as it passes the limit.
        IncrementalOwner owner(std::string(1024 * 1024, 'c'), 16, 4096);
        EXPECT_EQ(ReadClipboardText(kLimit, 2000ms).state, ClipboardText::State::TooLong);
        EXPECT_LE(owner.chunksSent(), 3);
    }
}

TEST_F(X11ClipboardText, ARefusedCopyStaysWholeForEveryOtherProgram)
{
    // xclip hands a copy this large over incrementally without announcing its size, and serves
    // no one else until that transfer has ended.
    const std::string copied(5'000'000, 'd');
    copyWithXclip(copied);
    const ClipboardText read =
        readOnceChanged([](const ClipboardText& r) { return r.state == ClipboardText::State::TooLong; });
    EXPECT_EQ(read.state, ClipboardText::State::TooLong);
    std::string pasted;
    if (FILE* pipe = ::popen("timeout 10 xclip -o -selection clipboard 2>/dev/null", "r")) {
        std::array<char, 65536> buffer{};
        while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
            pasted.append(buffer.data(), got);
        ::pclose(pipe);
    }
    EXPECT_EQ(pasted.size(), copied.size());
    EXPECT_TRUE(pasted == copied);
}

TEST_F(X11ClipboardText, ACopyMarkedSecretIsNeverRead)
{
    const std::string link = "https://bank.example/login?token=1";
    {
        MarkingOwner owner(link, "secret");
        const ClipboardText read = ReadClipboardText(kLimit, 2000ms);
        EXPECT_EQ(read.state, ClipboardText::State::Secret);
        EXPECT_TRUE(read.text.empty());
        EXPECT_EQ(owner.textRequests(), 0);
    }
    // The hint with another value, or no hint among the targets: an ordinary copy.
    for (const std::optional<std::string>& hint :
         {std::optional<std::string>("accepted"), std::optional<std::string>()}) {
        MarkingOwner owner(link, hint);
        const ClipboardText read = ReadClipboardText(kLimit, 2000ms);
        EXPECT_EQ(read.state, ClipboardText::State::Text);
        EXPECT_EQ(read.text, link);
        EXPECT_EQ(owner.textRequests(), 1);
    }
}

TEST_F(X11ClipboardText, AnOwnerThatNeverAnswersCostsOnlyTheWait)
{
    IncrementalOwner owner("http://a.b/", 11, 100, false);
    EXPECT_EQ(ReadClipboardText(kLimit, 300ms).state, ClipboardText::State::NoText);
}

TEST(ClipboardTextWithoutDisplay, IsLeftToTheToolkit)
{
    const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    EXPECT_EQ(ReadClipboardText(kLimit, 300ms).state, ClipboardText::State::Unavailable);
    ::setenv("DISPLAY", "", 1);
    EXPECT_EQ(ReadClipboardText(kLimit, 300ms).state, ClipboardText::State::Unavailable);
    if (!saved.empty())
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}
