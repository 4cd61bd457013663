#include "main/TForm1.h"

#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "main/MenuText.h"
#include "main/RecoveryCopy.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>

namespace {

std::string fullName(const std::string& name)
{
    if (name.empty() || std::filesystem::path(name).is_absolute())
        return name;
    return platform::ProgramFolder() + name;
}

bool sameExistingFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::exists(a, error) && std::filesystem::exists(b, error) &&
           std::filesystem::equivalent(a, b, error);
}

// With nobody to ask, what went wrong can only be told on the terminal.
void tellTerminal(const std::exception& error)
{
    std::fprintf(stderr, "pelvor: %s\n", error.what());
}

} // namespace

void TForm1::ShowOnRequest(const std::string& file)
{
    OnRestore();
    if (file.empty())
        return;
    if (!AskSaveChanges())
        return;
    CurrentFile = file;
    WriteUserString(SettingsKey, "LastFile", CurrentFile);
    m_loadedRecovery.clear();
    loadCurrentFileSilently();
}

bool TForm1::EndOnRequest()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        return false;
    m_closeAllowed = true;
    QCoreApplication::quit();
    return true;
}

bool TForm1::SessionEndQuery()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    // The session may still be cancelled by another program: closing the window later asks
    // again, but a signal that ends the session now writes no recovery copy the user declined.
    m_sessionEnding = canClose;
    return canClose;
}

void TForm1::SaveSettingsAtExit()
{
    if (!DialogWindow)
        return;
    // A removal run meanwhile deleted the settings key; writing it again would undo it.
    if (!SettingsKeyPending && !UserKeyExists(SettingsKey))
        return;
    DialogWindow->SaveSettings();
}

std::string TForm1::RecoveryFile() const
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::string untitledFolder = data.isEmpty() ? std::string() : fromQString(data) + "/pelvor";
    return RecoveryFileName(fullName(CurrentFile), untitledFolder);
}

void TForm1::WriteStateWithoutQuestion()
{
    if (m_closeAllowed || m_sessionEnding)
        return;
    try {
        SaveSettingsAtExit();
    } catch (const std::exception& error) {
        tellTerminal(error);
    }
    if (!Modified)
        return;
    try {
        const std::string collection = fullName(CurrentFile);
        const std::string target = RecoveryFile();
        if (target.empty())
            return;
        // Never over the collection or its backup, not even through a link of that name.
        if (!collection.empty() &&
            (sameExistingFile(target, collection) || sameExistingFile(target, collection + ".bak")))
            return;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
        platform::SaveFile file(target);
        TreeView->SaveToStream(file.Stream());
        file.Commit();
    } catch (const std::exception& error) {
        tellTerminal(error);
    }
}

void TForm1::EndWithoutQuestion()
{
    WriteStateWithoutQuestion();
    m_closeAllowed = true;
    QCoreApplication::quit();
}

void TForm1::CollectionSaved(const std::string& path)
{
    RememberDiskState(path);
    // A recovery copy taken up into the collection has served once the collection is saved.
    if (!m_loadedRecovery.empty() && sameExistingFile(path, fullName(CurrentFile))) {
        std::remove(m_loadedRecovery.c_str());
        m_loadedRecovery.clear();
    }
}

void TForm1::OfferRecoveryCopy()
{
    const std::string recovery = RecoveryFile();
    if (recovery.empty() || !platform::FileExists(recovery))
        return;
    const std::string text = platform::JoinText({KeptText("RecoveryFound"), "\r\n", recovery});
    switch (modalQuestions().messageBox(nullptr, menuText(file_open), text, MessageButtons::YesNoCancel,
                                        MessageIcon::None)) {
    case MessageAnswer::Yes: {
        // The copy's content under the collection's name, to be saved there; what is on disk
        // stays the version a save is compared with.
        const std::string collection = CurrentFile;
        const std::string diskPath = m_diskPath;
        const std::optional<platform::FileIdentity> diskIdentity = m_diskIdentity;
        CurrentFile = recovery;
        try {
            loadCurrentFileSilently();
        } catch (...) {
            CurrentFile = collection;
            m_diskPath = diskPath;
            m_diskIdentity = diskIdentity;
            UpdateTitle();
            throw;
        }
        CurrentFile = collection;
        m_diskPath = diskPath;
        m_diskIdentity = diskIdentity;
        m_loadedRecovery = recovery;
        Modified = true;
        UpdateTitle();
        break;
    }
    case MessageAnswer::No:
        std::remove(recovery.c_str());
        break;
    default:
        break;
    }
}
