#include "main/MainWindowFixture.h"

#include "platform/ProgramFolder.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QImage>

#include <filesystem>

using testing_support::WriteFile;

namespace {

void resetSharedValues()
{
    ShowMainForm = false;
    CurrentFile.clear();
    Modified = false;
    ChosenLanguageFile.clear();
    SettingsKeyPending = false;
    Form1 = nullptr;
    DialogWindow = nullptr;
}

} // namespace

ProgramFixture::ProgramFixture()
    : m_registryVariable("PELVOR_REGISTRY", m_registry.path()),
      m_savedFolder(std::filesystem::current_path().string())
{
    resetSharedValues();
    std::filesystem::create_directory(m_program.path() / "ICONS");
    platform::SetProgramFolder(m_program.path().string());
    std::filesystem::current_path(m_program.path());
}

ProgramFixture::~ProgramFixture()
{
    resetSharedValues();
    std::filesystem::current_path(m_savedFolder);
    platform::SetProgramFolder(platform::ExecutableFolder());
}

void ProgramFixture::writeLanguage(const std::string& fileName, const Entries& entries) const
{
    std::string content;
    for (const auto& [key, text] : entries)
        content += key + "=\"" + text + "\"\r";
    WriteFile(programFile(fileName), content);
}

ProgramFixture::Entries ProgramFixture::languageEntries(const std::string& tag)
{
    static const char* const kTexts[] = {
        "Language", "Cancel", "Apply", "URL", "Description", "ClipBoardHook", "Run", "AutoRun",
        "RunMinimize", "LoadLastFile", "ControlOptions", "HookHTTP", "HookFTP", "HookMailTo",
        "HookFiles", "AboutUpdate", "AboutHome", "AboutMail2Author", "LinkCollections",
        "AllFiles", "NewCollectionName", "Category", "Confirmation", "SureToDeleteCategory",
        "SureToDeleteLink", "Install", "Uninstall", "UninstallComplete",
        "CreateShortcutOnDesktop", "CreateShortcutInQuickLaunch", "AssociateWithPelvor",
        "NotSaved", "BookmarkFiles", "ImportDone", "CollectionNameRequired", "ReplaceFile",
        "NoBackup", "CollectionMissing", "ImportStopped", "ImportStoppedList", "ImportStoppedNul",
        "ImportUnknownEncoding", "ManualPage", "ChangedOnDisk", "ReplaceOnDisk", "OpenDiskVersion",
        "SaveElsewhere", "ChangedOnDiskUnsaved", "RecoveryFound", "FirstCategory", "InvalidMask"};
    static const char* const kMenus[] = {
        "MFile", "MFileNew", "MFileOpen", "MFileSave", "MFileSaveAs", "MFileImport", "MFileExport",
        "MFileExit", "MEdit",
        "MEditImageEdit", "MEditImageClear", "MEditAddCategory", "MEditAddSubCategory",
        "MEditDelCategory", "MEditAddLink", "MEditDelLink", "MEditModifyLink",
        "MEditCopy2Clipboard", "MEditMoveUp", "MEditMoveDown", "MOptions", "MOptionsSettings",
        "MOptionsLanguage", "MHelp", "MHelpManual", "MHelpAbout", "MPopupRestore"};
    Entries entries;
    for (const char* key : kTexts)
        entries.emplace_back(key, std::string(key) + " (" + tag + ")");
    entries.front().second = tag;
    for (const char* key : kMenus)
        entries.emplace_back(key, "&" + std::string(key) + " (" + tag + ")");
    return entries;
}

void ProgramFixture::writeIcon(const std::string& fileName, const QColor& colour) const
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    // A corner of another colour, the one drawn transparent.
    image.setPixelColor(0, 15, Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString((m_program.path() / "ICONS" / fileName).string()), "BMP"));
}

void ProgramFixture::createSettingsKey()
{
    CreateUserKey(SettingsKey);
}

std::unique_ptr<TForm1> ProgramFixture::createMainForm()
{
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    return form;
}
