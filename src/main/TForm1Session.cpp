#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "model/CollectionDocument.h"
#include "main/MenuText.h"
#include "main/RecoveryCopy.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <fstream>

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
    // A name that is no file to open is told as a first start tells it, and changes nothing.
    if (platform::KindOfFile(file) != platform::FileKind::Regular) {
        showErrorMessage(formatMessage("Cannot open file %s", file) + ": " + platform::WhyNotReadable(file));
        return;
    }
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

namespace {

std::string dataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? std::string() : fromQString(data) + "/pelvor";
}

// Only files go: a folder of the copy's name is someone's.
void removeRecoveryCopy(const std::string& recovery)
{
    for (const std::string& file : {recovery, RecoveryBaseFileName(recovery)})
        if (platform::KindOfFile(file) == platform::FileKind::Regular)
            std::remove(file.c_str());
}

std::string readSmallFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char buffer[256];
    in.read(buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(in.gcount()));
}

} // namespace

std::string TForm1::RecoveryFile() const
{
    return RecoveryFileName(fullName(CurrentFile), dataFolder());
}

std::vector<std::string> TForm1::RecoveryFiles() const
{
    std::vector<std::string> files;
    if (std::string beside = RecoveryFile(); !beside.empty())
        files.push_back(std::move(beside));
    if (std::string kept = DataFolderRecoveryFileName(fullName(CurrentFile), dataFolder()); !kept.empty())
        files.push_back(std::move(kept));
    return files;
}

void TForm1::writeRecoveryCopy(const std::string& target)
{
    const std::string collection = fullName(CurrentFile);
    // Never over the collection or its backup, not even through a link of that name.
    if (!collection.empty() &&
        (sameExistingFile(target, collection) || sameExistingFile(target, collection + ".bak")))
        throw EFCreateError(formatMessage("Cannot create file %s", target) + ": it is the collection");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    {
        platform::SaveFile file(target);
        TreeView->SaveToStream(file.Stream());
        file.Commit();
    }
    // The version on disk the changes were made to: a save of the copy over a file changed
    // since then asks first. Without it the copy's base is unknown, and such a save asks too.
    try {
        platform::SaveFile base(RecoveryBaseFileName(target));
        base.Stream() << FormatRecoveryBase(collection == m_diskPath ? m_diskIdentity : std::nullopt);
        base.Commit();
    } catch (const std::exception&) {
        std::remove(RecoveryBaseFileName(target).c_str());
    }
}

void TForm1::WriteStateWithoutQuestion()
{
    if (m_closeAllowed || m_sessionEnding)
        return;
    try {
        platform::RegistryWriteBatch batch;
        SaveSettingsAtExit();
        SavePlacement();
        batch.Commit();
    } catch (const std::exception& error) {
        tellTerminal(error);
    }
    if (!Document().Modified())
        return;
    // Beside the collection where its folder takes the copy, else in the user's data folder.
    const std::vector<std::string> targets = RecoveryFiles();
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        try {
            writeRecoveryCopy(targets[i]);
        } catch (const std::exception& error) {
            failures.push_back(error.what());
            continue;
        }
        // The copy written holds the latest changes; an older one elsewhere is superseded.
        for (std::size_t j = 0; j < targets.size(); ++j)
            if (j != i && !sameExistingFile(targets[j], targets[i]))
                removeRecoveryCopy(targets[j]);
        return;
    }
    for (const std::string& failure : failures)
        std::fprintf(stderr, "pelvor: %s\n", failure.c_str());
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
        removeRecoveryCopy(m_loadedRecovery);
        m_loadedRecovery.clear();
    }
}

void TForm1::OfferRecoveryCopy()
{
    // Where there are two, the newer one is offered: it holds the later changes.
    std::string recovery;
    for (const std::string& candidate : RecoveryFiles()) {
        std::error_code error;
        if (!platform::FileExists(candidate))
            continue;
        if (recovery.empty() || std::filesystem::last_write_time(candidate, error) >
                                    std::filesystem::last_write_time(recovery, error))
            recovery = candidate;
    }
    if (recovery.empty())
        return;
    const std::string collection = fullName(CurrentFile);
    std::optional<std::optional<platform::FileIdentity>> base;
    if (platform::FileExists(RecoveryBaseFileName(recovery)))
        base = ParseRecoveryBase(readSmallFile(RecoveryBaseFileName(recovery)));
    std::optional<platform::FileIdentity> baseIdentity = base ? *base : std::nullopt;
    const bool fileChanged =
        !collection.empty() && (!base || !platform::SameFileOnDisk(collection, baseIdentity));
    std::string text = platform::JoinText({KeptText("RecoveryFound"), "\r\n", recovery});
    if (!collection.empty() && platform::FileExists(collection)) {
        std::string dates = formatMessage(KeptText("RecoveryDates"), FileTimeText(recovery));
        text = platform::JoinText({text, "\r\n", formatMessage(dates, FileTimeText(collection))});
        if (fileChanged)
            text = platform::JoinText({text, "\r\n", KeptText("RecoveryBaseChanged")});
    }
    switch (modalQuestions().messageBox(nullptr, menuText(file_open), text, MessageButtons::YesNoCancel,
                                        MessageIcon::None)) {
    case MessageAnswer::Yes: {
        // The copy's content under the collection's name, to be saved there. Its base is the
        // version of the file it was made from: a save over a file changed since then asks.
        const std::string name = CurrentFile;
        const std::string diskPath = m_diskPath;
        const std::optional<platform::FileIdentity> diskIdentity = m_diskIdentity;
        CurrentFile = recovery;
        try {
            loadCurrentFileSilently();
        } catch (...) {
            CurrentFile = name;
            m_diskPath = diskPath;
            m_diskIdentity = diskIdentity;
            UpdateTitle();
            throw;
        }
        CurrentFile = name;
        m_diskPath = collection.empty() ? diskPath : collection;
        m_diskIdentity = baseIdentity;
        m_diskNoticed.reset();
        m_loadedRecovery = recovery;
        // What the copy holds is not in the collection file yet.
        Document().MarkModified();
        UpdateTitle();
        break;
    }
    case MessageAnswer::No:
        removeRecoveryCopy(recovery);
        break;
    default:
        break;
    }
}
