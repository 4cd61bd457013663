#include "main/TForm1.h"

#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "main/TreeUpdateBlock.h"
#include "main/LinkRules.h"
#include "model/CollectionFile.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QCoreApplication>

#include <filesystem>
#include <unordered_map>

namespace {

std::string menuText(const QAction* item)
{
    return StripAmpersands(fromQString(item->text()));
}

// A relative collection name always means one in the program folder, whatever a file dialog
// did to the working directory.
std::string resolvedName(const std::string& name)
{
    if (name.empty() || std::filesystem::path(name).is_absolute())
        return name;
    return platform::ProgramFolder() + name;
}

} // namespace

void TForm1::PrepareFileDialog(TFileDialogMode mode)
{
    OpenDialog.fileName.clear();
    TFileDialogState& dialog = mode == TFileDialogMode::Open ? OpenDialog : SaveDialog;
    dialog.title = menuText(mode == TFileDialogMode::Open ? file_open : file_saveas);
    std::string folder = platform::ProgramFolder();
    if (folder.size() > 1 && folder.back() == platform::PathDelim)
        folder.pop_back();
    dialog.initialFolder = folder;
    dialog.filter = KeptText("LinkCollections") + "|*" + ".PLV" + "|" + KeptText("AllFiles") + "|*.*";
}

std::optional<std::string> TForm1::executeFileDialog(TFileDialogMode mode)
{
    const TFileDialogState& dialog = mode == TFileDialogMode::Open ? OpenDialog : SaveDialog;
    FileDialogOptions options;
    options.mode = mode == TFileDialogMode::Open ? FileDialogMode::Open : FileDialogMode::Save;
    options.title = dialog.title;
    options.initialFolder = dialog.initialFolder;
    options.fileName = dialog.fileName;
    options.filter = dialog.filter;
    options.defaultExtension = mode == TFileDialogMode::Save ? "plv" : "";
    return modalQuestions().fileDialog(options);
}

bool TForm1::AskSaveChanges()
{
    if (!Modified)
        return true;
    const std::string text =
        KeptText("NotSaved") + "\r\n" + platform::ProgramRelativeName(CurrentFile) + " ?";
    switch (modalQuestions().messageBox(nullptr, menuText(file_exit), text,
                                        MessageButtons::YesNoCancel, MessageIcon::None)) {
    case MessageAnswer::Yes:
        // Go on whatever the save did, even when its dialog was cancelled.
        file_saveClick();
        return true;
    case MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

void TForm1::file_newClick()
{
    const std::optional<std::string> entered =
        modalQuestions().inputBox(menuText(file_new), KeptText("NewCollectionName"), "");
    if (!entered)
        return;
    std::string name = platform::AnsiUpperCase(*entered);
    if (name.find(".PLV") == std::string::npos)
        name += ".PLV";
    CurrentFile = platform::ProgramRelativeName(name);
    TreeView->Items().Clear();
    ListView->Clear();
    sbImage->setIcon(QIcon());
    Edit->clear();
    UpdateTitle();
}

void TForm1::file_openClick(QObject* sender)
{
    PrepareFileDialog(TFileDialogMode::Open);
    if (ShowMainForm) {
        if (!AskSaveChanges())
            return;
        const std::optional<std::string> chosen = executeFileDialog(TFileDialogMode::Open);
        if (!chosen)
            return;
        CurrentFile = *chosen;
        WriteUserString(SettingsKey, "LastFile", CurrentFile);
    }
    const std::string path = resolvedName(CurrentFile);
    if (!platform::FileExists(path))
        return;

    // A file damaged part-way keeps what was read; the error is reported once the tree and the
    // title show that part.
    std::exception_ptr failure;
    {
        TreeUpdateBlock block(TreeView->Items());
        try {
            TreeView->LoadFromFile(path);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        std::unordered_map<std::string_view, int> iconIndex;
        for (std::size_t j = 0; j < IconNames.size(); ++j)
            iconIndex[IconNames[j]] = static_cast<int>(j);
        for (TTovTreeNode* node = TreeView->Items().GetFirstNode(); node; node = node->GetNext()) {
            const auto found = iconIndex.find(node->ImageName());
            const int index = found == iconIndex.end() ? -1 : found->second;
            node->SetImageIndex(index);
            node->SetSelectedIndex(index);
        }
        Edit->clear();
    }
    if (TTovTreeNode* first = TreeView->Items().GetFirstNode()) {
        TreeView->SetSelected(first);
        TreeViewClick(sender);
    } else {
        TreeViewClick(sender);
    }
    UpdateTitle();
    Modified = false;
    if (failure)
        std::rethrow_exception(failure);
}

void TForm1::saveCollection(const std::string& fileName)
{
    const std::string path = resolvedName(fileName);
    platform::SaveFile file(path);
    file.SetBackupName(path + ".bak");
    TreeView->SaveToStream(file.Stream());
    file.Commit();
}

void TForm1::file_saveClick()
{
    PrepareFileDialog(TFileDialogMode::Save);
    SaveDialog.fileName = CurrentFile;
    if (CurrentFile.empty()) {
        SaveDialog.fileName = "Untitled.PLV";
        const std::optional<std::string> chosen = executeFileDialog(TFileDialogMode::Save);
        if (!chosen)
            return;
        CurrentFile = platform::ProgramRelativeName(*chosen);
        UpdateTitle();
    }
    // The new content is written in full before the old file becomes the backup, so a failed
    // save leaves the file and its backup as they were, and the collection stays modified.
    saveCollection(CurrentFile);
    Modified = false;
}

void TForm1::file_saveasClick()
{
    PrepareFileDialog(TFileDialogMode::Save);
    SaveDialog.fileName = platform::ProgramRelativeName(CurrentFile);
    const std::optional<std::string> chosen = executeFileDialog(TFileDialogMode::Save);
    if (!chosen)
        return;
    CurrentFile = *chosen;
    try {
        file_saveClick();
    } catch (...) {
        UpdateTitle();
        throw;
    }
    UpdateTitle();
    WriteUserString(SettingsKey, "LastFile", CurrentFile);
}

void TForm1::FormCloseQuery(bool& canClose)
{
    canClose = AskSaveChanges();
    if (!canClose || !DialogWindow)
        return;
    // Settings that cannot be stored (a write-protected or unreadable settings file) are
    // reported, and the program still ends.
    try {
        DialogWindow->SaveSettings();
    } catch (const EPelvorError& error) {
        showErrorMessage(error.what());
    }
}

void TForm1::file_exitClick()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return;
    m_closeAllowed = true;
    QCoreApplication::quit();
}
