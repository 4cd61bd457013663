#include "platform/ClipboardViewerChain.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

enum class Message { DrawClipboard, ChangeCBChain };

struct Chain
{
    // Head first, in the order the viewers follow each other.
    std::vector<ClipboardViewer*> viewers;
    // One entry per notification under way (they nest when a handler changes the chain or the
    // clipboard changes while a handler runs): the viewers it has reached.
    std::vector<std::vector<std::pair<ClipboardViewer*, Message>>> rounds;
};

Chain& chain()
{
    static Chain instance;
    return instance;
}

bool inChain(ClipboardViewer* viewer)
{
    const auto& viewers = chain().viewers;
    return viewer && std::find(viewers.begin(), viewers.end(), viewer) != viewers.end();
}

ClipboardViewer* follower(ClipboardViewer* viewer)
{
    auto& viewers = chain().viewers;
    const auto at = std::find(viewers.begin(), viewers.end(), viewer);
    return at == viewers.end() || at + 1 == viewers.end() ? nullptr : *(at + 1);
}

// A notification starting at the system's side.
class Round
{
public:
    Round() { chain().rounds.emplace_back(); }
    ~Round() { chain().rounds.pop_back(); }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;
};

// Whether the message may go to the viewer now; records that it has.
bool deliverable(ClipboardViewer* to, Message message)
{
    if (!inChain(to))
        return false;
    auto& reached = chain().rounds.back();
    const std::pair entry(to, message);
    if (std::find(reached.begin(), reached.end(), entry) != reached.end())
        return false;
    reached.push_back(entry);
    return true;
}

template <typename Deliver> ClipboardMessageResult send(ClipboardViewer* to, Message message, Deliver deliver)
{
    // A send from outside any notification (not a viewer handing on) starts one of its own.
    std::optional<Round> own;
    if (chain().rounds.empty())
        own.emplace();
    return deliverable(to, message) ? deliver() : 0;
}

} // namespace

ClipboardViewer::ClipboardViewer() = default;

ClipboardViewer::~ClipboardViewer()
{
    if (inChain(this))
        ChangeClipboardChain(this, follower(this));
}

ClipboardViewer* SetClipboardViewer(ClipboardViewer* viewer)
{
    if (!viewer)
        return nullptr;
    if (inChain(viewer))
        ChangeClipboardChain(viewer, follower(viewer));
    auto& viewers = chain().viewers;
    ClipboardViewer* const formerHead = viewers.empty() ? nullptr : viewers.front();
    viewers.insert(viewers.begin(), viewer);
    const Round round;
    SendDrawClipboard(viewer);
    return formerHead;
}

bool ChangeClipboardChain(ClipboardViewer* viewer, ClipboardViewer* next)
{
    auto& viewers = chain().viewers;
    const auto at = std::find(viewers.begin(), viewers.end(), viewer);
    if (!viewer || at == viewers.end())
        return false;
    viewers.erase(at);
    if (!viewers.empty()) {
        const Round round;
        SendChangeCBChain(viewers.front(), viewer, next);
    }
    return true;
}

ClipboardMessageResult SendDrawClipboard(ClipboardViewer* to)
{
    return send(to, Message::DrawClipboard, [to] { return to->WMDrawClipboard(); });
}

ClipboardMessageResult SendChangeCBChain(ClipboardViewer* to, ClipboardViewer* removed, ClipboardViewer* next)
{
    return send(to, Message::ChangeCBChain, [=] { return to->WMChangeCBChain(removed, next); });
}

void ClipboardChanged()
{
    if (ClipboardViewer* head = ClipboardViewerHead()) {
        const Round round;
        SendDrawClipboard(head);
    }
}

ClipboardViewer* ClipboardViewerHead()
{
    const auto& viewers = chain().viewers;
    return viewers.empty() ? nullptr : viewers.front();
}

} // namespace platform
