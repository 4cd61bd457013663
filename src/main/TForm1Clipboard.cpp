#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "model/LinkDuplicates.h"
#include "model/LinkRules.h"
#include "platform/ClipboardText.h"
#include "platform/DisplaySession.h"
#include "platform/MatchesMask.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

// While the window hides in the tray, every text copied anywhere that looks like a link of an
// enabled kind, and that no category holds yet, is offered in the link dialog.

void TForm1::joinClipboardChain()
{
    NextViewer = platform::SetClipboardViewer(this);
    // The system's clipboard, not the selection, feeds the chain.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            ReportErrors([] { platform::ClipboardChanged(); }));
}

void TForm1::leaveClipboardChain()
{
    platform::ChangeClipboardChain(this, NextViewer);
}

platform::ClipboardMessageResult TForm1::WMChangeCBChain(platform::ClipboardViewer* removed,
                                                         platform::ClipboardViewer* next)
{
    if (removed == NextViewer) {
        NextViewer = next;
        return 0;
    }
    return platform::SendChangeCBChain(NextViewer, removed, next);
}

platform::ClipboardMessageResult TForm1::WMDrawClipboard()
{
    // Handed on first, so the chain works whatever this window does with the change.
    const platform::ClipboardMessageResult result = platform::SendDrawClipboard(NextViewer);
    // One offer at a time: a change while the offer's dialog (or any other modal window of the
    // program) is open is not offered, and the address being filed stays as it is.
    if (m_offering || QApplication::activeModalWidget() || !watchingClipboard())
        return result;
    const std::optional<CopiedText> copied = readCopiedText();
    if (!copied)
        return result;
    std::optional<std::string> offer;
    try {
        offer = CopiedTextToOffer(copied->text, copied->hasText);
    } catch (const std::exception& error) {
        // A file mask that cannot be read: reported, and nothing offered.
        showErrorMessage(error.what());
        return result;
    }
    if (!offer)
        return result;

    m_offering = true;
    try {
        DialogWindow->SetAddress(*offer);
        a_link_addExecute();
    } catch (...) {
        m_offering = false;
        throw;
    }
    m_offering = false;
    return result;
}

std::optional<TLinkPlace> TForm1::FiledSameLink(const std::string& address, TLinkPlace except)
{
    const TTovTreeNodes& items = TreeView->Items();
    // The index answers at once for most addresses, those the collection holds nowhere; only
    // one it may hold is looked for link by link.
    if (!m_addressIndex.Contains(items, platform::AnsiLowerCase(address)))
        return std::nullopt;
    return FindSameLink(items, address, except);
}

std::optional<TForm1::CopiedText> TForm1::readCopiedText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // On X11 the text is read by the program's own reader, which learns the size first and
    // never fetches a text too long for a link. A copy made by this program itself is left to
    // the toolkit: it is the owner, and could not answer while this thread waits for it.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsClipboard()) {
        platform::ClipboardText read = platform::ReadClipboardText(kLongestCopiedLink, kClipboardTimeout);
        switch (read.state) {
        case platform::ClipboardText::State::Text:
            return CopiedText{QString::fromUtf8(read.text.data(), static_cast<qsizetype>(read.text.size())),
                              true};
        case platform::ClipboardText::State::NoText:
            return CopiedText{};
        case platform::ClipboardText::State::TooLong:
        case platform::ClipboardText::State::Secret:
            return std::nullopt;
        case platform::ClipboardText::State::Unavailable:
            break;
        }
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    // What a password manager copies is marked so, and is none of the watcher's business.
    if (data && data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")) &&
        data->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret")
        return std::nullopt;
    const bool hasText = data && data->hasText();
    return CopiedText{hasText ? data->text() : QString(), hasText};
}

void TForm1::TellWhereCopiesAreNotSeen()
{
    constexpr const char* kToldName = "ClipboardNotWatchedTold";
    if (platform::OtherProgramsCopiesSeen(fromQString(QGuiApplication::platformName())) ||
        !UserKeyExists(SettingsKey) || UserValueExists(SettingsKey, kToldName))
        return;
    WriteUserFlag(SettingsKey, kToldName, true);
    modalQuestions().messageBox(nullptr, "Кламбир v1.4", KeptText("ClipboardNotWatched"), MessageButtons::Ok,
                                MessageIcon::None);
}

bool TForm1::watchingClipboard() const
{
    // Not before the dialog exists (the notification on joining the chain), not with the
    // master switch off, and only while the window is out of sight.
    return DialogWindow && DialogWindow->ClipboardHook() && !(isVisible() && !isMinimized());
}

std::optional<std::string> TForm1::CopiedTextToOffer(const QString& copied, bool hasText)
{
    if (!watchingClipboard())
        return std::nullopt;
    // Outside input: a text far longer than any link is passed over before any work on it.
    if (copied.size() > kLongestCopiedLink)
        return std::nullopt;
    const QString upToZero = copied.left(copied.indexOf(QChar(u'\0')));
    // A line copied from a terminal or an editor brings its line break along; it is no part
    // of the address. A blank in front still keeps the text from being offered.
    const std::string text(WithoutTrailingBlanks(fromQString(upToZero)));
    std::string test = platform::AnsiLowerCase(text);

    if (m_addressIndex.Contains(TreeView->Items(), test))
        return std::nullopt;
    test = CutFragmentAndQuery(std::move(test));
    bool maskMatched = false;
    // Every mask is tried, so one that cannot be read is found even after a match.
    for (const std::string& mask : FileMasks)
        maskMatched = platform::MatchesMask(test, mask) || maskMatched;
    if (!hasText)
        return std::nullopt;

    TClipboardKinds kinds;
    kinds.files = DialogWindow->ClipboardHookFiles();
    kinds.http = DialogWindow->ClipboardHookHTTP();
    kinds.mail = DialogWindow->ClipboardHookMailTo();
    kinds.ftp = DialogWindow->ClipboardHookFTP();
    if (CopiedLinkKind(test, maskMatched, kinds) == TLinkKind::None)
        return std::nullopt;
    return text;
}
