#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/DesktopTrash.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "controls/TIconSet.h"
#include "main/Globals.h"
#include "main/MenuText.h"
#include "main/RecoveryCopy.h"
#include "model/CategoryPath.h"
#include "model/CollectionDocument.h"
#include "model/CollectionFile.h"
#include "model/ConflictCopies.h"
#include "model/DocumentMerge.h"
#include "model/TTovTreeNodes.h"
#include "model/TreeUpdateBlock.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QTimer>

#include <filesystem>
#include <utility>

namespace {

std::string fullName(const std::string& name)
{
    if (name.empty() || std::filesystem::path(name).is_absolute())
        return name;
    return platform::ProgramFolder() + name;
}

bool sameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

} // namespace

void TForm1::connectDiskWatch()
{
    // Coming back to the program is when a change made elsewhere matters; the check runs once
    // the window system's event is done.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            QTimer::singleShot(0, this, ReportErrors([this] { CheckOutsideChanges(); }));
    });
}

void TForm1::RememberDiskState(const std::string& path)
{
    // The document has just taken the identity of what it read or wrote there.
    RememberDiskState(path, Document().BasePath() == path ? Document().BaseIdentity()
                                                          : platform::IdentifyFile(path));
}

void TForm1::RememberDiskState(const std::string& path, std::optional<platform::FileIdentity> identity)
{
    m_diskPath = path;
    m_diskIdentity = std::move(identity);
    m_diskNoticed.reset();
}

bool TForm1::ConfirmSaveOverDisk(const std::string& path)
{
    if (!sameFile(path, m_diskPath) || platform::SameFileOnDisk(m_diskPath, m_diskIdentity))
        return true;
    // A file deleted elsewhere holds nothing of anyone's that the save would replace.
    if (!platform::FileExists(m_diskPath))
        return true;
    const std::string text =
        platform::JoinText({KeptText("ChangedOnDisk"), "\r\n", platform::ProgramRelativeName(CurrentFile)});
    while (true) {
        const int choice = modalQuestions().choiceBox(menuText(file_save), text,
                                                      {KeptText("Merge"), KeptText("ReplaceOnDisk"),
                                                       KeptText("OpenDiskVersion"), KeptText("SaveElsewhere"),
                                                       KeptText("Cancel")});
        switch (choice) {
        case 0: {
            // Both sides' work is kept, then saved; a merge the user stopped asks again.
            bool merged = false;
            if (const std::optional<std::string> problem = mergeDiskVersion(merged)) {
                modalQuestions().messageBox(
                    this, menuText(file_save),
                    platform::JoinText({KeptText("DiskVersionUnreadable"), "\r\n", *problem}),
                    MessageButtons::Ok, MessageIcon::Error);
                continue;
            }
            if (!merged)
                continue;
            return true;
        }
        case 1:
            return true;
        case 2:
            // A version that cannot be read is not shown: the user is told why and chooses again.
            if (const std::optional<std::string> problem = reloadKeepingPlace()) {
                modalQuestions().messageBox(
                    this, menuText(file_save),
                    platform::JoinText({KeptText("DiskVersionUnreadable"), "\r\n", *problem}),
                    MessageButtons::Ok, MessageIcon::Error);
                continue;
            }
            return false;
        case 3:
            saveElsewhere();
            return false;
        default:
            return false;
        }
    }
}

void TForm1::saveElsewhere()
{
    // Never the changed file's own name: that is the file the user chose not to replace.
    if (!saveDocumentAs(FreeNumberedFileName(fullName(CurrentFile)), false))
        return;
    WriteUserString(SettingsKey, "LastFile", CurrentFile);
}

void TForm1::CheckDiskChange()
{
    // A question open elsewhere in the program comes first; the next look finds the change.
    if (m_checkingDisk || m_diskPath.empty() || QApplication::activeModalWidget() ||
        !sameFile(fullName(CurrentFile), m_diskPath))
        return;
    if (platform::SameFileOnDisk(m_diskPath, m_diskIdentity) || !platform::FileExists(m_diskPath))
        return;
    m_checkingDisk = true;
    try {
        if (!Document().Modified()) {
            if (reloadKeepingPlace())
                noticeDiskBeingWritten();
            else
                m_diskUnreadable.reset();
        } else {
            // Said once for each version on disk, not at every return to the window.
            const std::optional<platform::FileIdentity> now = platform::IdentifyFile(m_diskPath);
            if (now && now != m_diskNoticed) {
                m_diskNoticed = now;
                const MessageAnswer answer = modalQuestions().messageBox(
                    this, menuText(file_save),
                    platform::JoinText({KeptText("ChangedOnDiskUnsaved"), "\r\n",
                                        platform::ProgramRelativeName(CurrentFile)}),
                    MessageButtons::YesNo, MessageIcon::None);
                bool merged = false;
                if (answer == MessageAnswer::Yes)
                    if (const std::optional<std::string> problem = mergeDiskVersion(merged))
                        modalQuestions().messageBox(
                            this, menuText(file_save),
                            platform::JoinText({KeptText("DiskVersionUnreadable"), "\r\n", *problem}),
                            MessageButtons::Ok, MessageIcon::Error);
            }
        }
    } catch (...) {
        m_checkingDisk = false;
        throw;
    }
    m_checkingDisk = false;
}

void TForm1::CheckOutsideChanges()
{
    // A box open elsewhere in the program (the recovery offer at start, the settings) comes
    // first; the look follows once it is closed, not at the next return to the window.
    if (QApplication::activeModalWidget() && !m_checkingDisk) {
        if (!m_outsideCheckQueued) {
            m_outsideCheckQueued = true;
            QTimer::singleShot(500, this, ReportErrors([this] {
                                   m_outsideCheckQueued = false;
                                   CheckOutsideChanges();
                               }));
        }
        return;
    }
    // One after the other, never one question on top of another.
    CheckDiskChange();
    CheckConflictCopies();
}

void TForm1::CheckConflictCopies()
{
    // Copies are merged into the collection as read from its file: never into one read in part,
    // nor while another question is open.
    if (m_checkingDisk || m_diskPath.empty() || m_loadIncomplete || QApplication::activeModalWidget() ||
        !sameFile(fullName(CurrentFile), m_diskPath))
        return;
    const std::vector<ConflictCopy> copies = FindConflictCopies(m_diskPath);
    if (copies.empty())
        return;
    m_checkingDisk = true;
    try {
        for (const ConflictCopy& copy : copies)
            if (!copyDeclined(copy))
                offerConflictCopy(copy);
    } catch (...) {
        m_checkingDisk = false;
        throw;
    }
    m_checkingDisk = false;
}

void TForm1::offerConflictCopy(const ConflictCopy& copy)
{
    const QDateTime made = QDateTime::fromSecsSinceEpoch(copy.time);
    const std::string date = fromQString(
        made.toString(copy.dayOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm")));
    const std::string question = formatMessage(formatMessage(KeptText("MergeCopyFound"), copy.name), date);
    if (modalQuestions().messageBox(this, KeptText("Merge"), question, MessageButtons::YesNo,
                                    MessageIcon::None) != MessageAnswer::Yes) {
        declineCopy(copy);
        return;
    }
    const auto refuse = [&](const char* key, const std::string& why) {
        // Said once: the copy stays where it is and is not offered again.
        declineCopy(copy);
        modalQuestions().messageBox(
            this, KeptText("Merge"),
            platform::JoinText({KeptText(key), "\r\n", copy.path, why.empty() ? "" : "\r\n", why}),
            MessageButtons::Ok, MessageIcon::Error);
    };
    std::string bytes;
    bool merged = false;
    try {
        bytes = ReadCollectionBytes(copy.path);
        // The version both sides grew from, as the version log tells; without it, a copy of this
        // computer's own save takes the version loaded before it, any other the kept version it
        // differs least from.
        merged = MergeVersion(
            bytes, mergeBaseFor(bytes, m_mergeBases.BaseForCopy(bytes, CollectionBytes(Document().Nodes()))),
            copy.path);
    } catch (const EPelvorError& failure) {
        refuse("MergeCopyUnreadable", failure.what());
        return;
    }
    if (!merged) {
        declineCopy(copy);
        return;
    }
    // Never deleted outright: the user can take the copy back from the trash.
    const TrashOutcome trashed = moveToDesktopTrash(copy.path);
    if (!trashed)
        refuse("MergeCopyNotTrashed", trashed.reason);
}

void TForm1::noticeDiskBeingWritten()
{
    // A file that does not read as a whole collection is taken as one another program is still
    // writing: what is shown stays, and the next return looks again. Only a file that stays so
    // until then is worth a word, and one word only.
    const std::optional<platform::FileIdentity> now = platform::IdentifyFile(m_diskPath);
    if (!m_diskUnreadable || m_diskUnreadable->identity != now) {
        m_diskUnreadable = UnreadableDiskVersion{now, false};
        return;
    }
    if (std::exchange(m_diskUnreadable->told, true))
        return;
    modalQuestions().messageBox(this, menuText(file_open),
                                platform::JoinText({KeptText("CollectionBeingWritten"), "\r\n",
                                                    platform::ProgramRelativeName(CurrentFile)}),
                                MessageButtons::Ok, MessageIcon::None);
}

void TForm1::loadCurrentFileSilently()
{
    // The start-up form of Open: CurrentFile as it stands, asking nothing.
    OpenCurrentFile(nullptr);
}

std::optional<std::string> TForm1::reloadKeepingPlace()
{
    {
        // A file that a sync service is still writing is read again at the next look rather
        // than shown in part.
        TTovTreeNodes probe;
        try {
            if (LoadFromFile(probe, m_diskPath) == LoadResult::NotACollection)
                return platform::JoinText({KeptText("CollectionBeingWritten"), "\r\n", m_diskPath});
        } catch (const std::exception& failure) {
            return std::string(failure.what());
        }
    }
    // The reload is a step that Undo takes back: the collection as it was before stays whole.
    replaceKeepingPlace([this] { Document().Reload(m_diskPath); });
    keepMergeBase(true);
    RememberDiskState(m_diskPath);
    // What the collection shows now is what the file holds.
    Document().MarkClean();
    m_loadIncomplete = false;
    UpdateTitle();
    return std::nullopt;
}
