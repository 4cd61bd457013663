#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "main/Globals.h"
#include "main/MenuText.h"
#include "model/CategoryPath.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "settings/TovTools.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <filesystem>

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
            QTimer::singleShot(0, this, ReportErrors([this] { CheckDiskChange(); }));
    });
}

void TForm1::RememberDiskState(const std::string& path)
{
    RememberDiskState(path, platform::IdentifyFile(path));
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
    const std::string text = KeptText("ChangedOnDisk") + "\r\n" + platform::ProgramRelativeName(CurrentFile);
    const int choice = modalQuestions().choiceBox(menuText(file_save), text,
                                                  {KeptText("ReplaceOnDisk"), KeptText("OpenDiskVersion"),
                                                   KeptText("SaveElsewhere"), KeptText("Cancel")});
    switch (choice) {
    case 0:
        return true;
    case 1:
        reloadKeepingPlace();
        return false;
    case 2:
        file_saveasClick();
        return false;
    default:
        return false;
    }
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
        if (!Modified) {
            reloadKeepingPlace();
        } else {
            // Said once for each version on disk, not at every return to the window.
            const std::optional<platform::FileIdentity> now = platform::IdentifyFile(m_diskPath);
            if (now && now != m_diskNoticed) {
                m_diskNoticed = now;
                modalQuestions().messageBox(this, menuText(file_save),
                                            KeptText("ChangedOnDiskUnsaved") + "\r\n" +
                                                platform::ProgramRelativeName(CurrentFile),
                                            MessageButtons::Ok, MessageIcon::None);
            }
        }
    } catch (...) {
        m_checkingDisk = false;
        throw;
    }
    m_checkingDisk = false;
}

void TForm1::loadCurrentFileSilently()
{
    // The start-up form of Open: CurrentFile as it stands, asking nothing.
    OpenCurrentFile(nullptr);
}

void TForm1::reloadKeepingPlace()
{
    {
        // A file that a sync service is still writing is read again at the next look rather
        // than shown in part.
        TTovTreeNodes probe;
        try {
            if (LoadFromFile(probe, m_diskPath) == LoadResult::NotACollection)
                showInvalidFormat();
        } catch (const std::exception&) {
            return;
        }
    }
    const std::string category = CategoryPath(TreeView->Selected());
    const int link = ListView->SelectedLink();
    loadCurrentFileSilently();
    if (category.empty())
        return;
    for (TTovTreeNode* node = TreeView->Items().GetFirstNode(); node; node = node->GetNext()) {
        if (CategoryPath(node) != category)
            continue;
        TreeView->SetSelected(node);
        TreeViewClick(TreeView);
        if (link >= 0)
            ListView->SetItemIndex(ListView->RowOfLink(link));
        break;
    }
}
