#pragma once

#include <cstdint>

// The chain of clipboard viewers, kept inside the process. A viewer joins at the head and is
// told who followed it; on every clipboard change the head is notified, and each viewer hands
// the notification on to the viewer it knows as next. When a viewer leaves, the head is told
// which viewer left and which one followed it, and the message travels down the chain until
// the viewer before the leaver takes the follower as its next.
//
// Messages reach only viewers that are alive and in the chain: a send to a viewer that has left
// or been destroyed does nothing, so handing on to an out-of-date next viewer is safe. Within
// one notification a viewer is reached at most once, so even a chain whose viewers know wrong
// next viewers cannot send a message round for ever. Everything runs on one thread.
namespace platform {

using ClipboardMessageResult = std::intptr_t;

// A window that takes part in the chain. Destroying a viewer that is still in the chain takes
// it out, as leaving would, so the others keep receiving.
class ClipboardViewer
{
public:
    ClipboardViewer();
    virtual ~ClipboardViewer();
    ClipboardViewer(const ClipboardViewer&) = delete;
    ClipboardViewer& operator=(const ClipboardViewer&) = delete;

    // The clipboard has changed (WM_DRAWCLIPBOARD); hand it on to the next viewer.
    virtual ClipboardMessageResult WMDrawClipboard() = 0;

    // `removed` leaves the chain and `next` followed it (WM_CHANGECBCHAIN): take `next` as the
    // next viewer if `removed` is it, else hand the message on.
    virtual ClipboardMessageResult WMChangeCBChain(ClipboardViewer* removed, ClipboardViewer* next) = 0;
};

// Puts the viewer at the head of the chain, notifies it of the clipboard at once and gives the
// former head (nothing when the chain was empty). A viewer already in the chain first leaves
// its place, as if it had left, so it is never in the chain twice.
ClipboardViewer* SetClipboardViewer(ClipboardViewer* viewer);

// Takes the viewer out of the chain and tells the (new) head that it left and `next` followed
// it. False, and nothing sent, when the viewer is not in the chain.
bool ChangeClipboardChain(ClipboardViewer* viewer, ClipboardViewer* next);

// Deliver one message to one viewer and give its answer; 0 and nothing done when `to` is null,
// destroyed, out of the chain, or has had this notification already.
ClipboardMessageResult SendDrawClipboard(ClipboardViewer* to);
ClipboardMessageResult SendChangeCBChain(ClipboardViewer* to, ClipboardViewer* removed,
                                         ClipboardViewer* next);

// The clipboard has changed: notifies the head of the chain.
void ClipboardChanged();

// The head of the chain, or nothing when it is empty.
ClipboardViewer* ClipboardViewerHead();

} // namespace platform
