#include "setup/Removal.h"

#include "controls/ModalQuestions.h"
#include "main/TForm1.h"
#include "platform/Registry.h"
#include "platform/SetupPlaces.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "setup/SetupRecord.h"
#include "setup/TForm3.h"

#include <memory>
#include <string>

namespace {

// The keys above a deleted one that hold nothing any more (writing the program's keys made
// them), from the nearest up to the root.
void deleteEmptyKeysAbove(platform::RegistryRoot root, std::string path)
{
    for (std::size_t cut = path.rfind('\\'); cut != std::string::npos; cut = path.rfind('\\')) {
        path.resize(cut);
        const std::unique_ptr<platform::RegistryKey> key = platform::OpenRegistryKey(root, path, false);
        if (!key || key->HasValues() || !key->SubKeyNames().empty())
            return;
        const std::size_t above = path.rfind('\\');
        const std::string parentPath = above == std::string::npos ? std::string() : path.substr(0, above);
        const std::unique_ptr<platform::RegistryKey> parent =
            platform::OpenRegistryKey(root, parentPath, false);
        if (!parent || !parent->DeleteSubKey(above == std::string::npos ? path : path.substr(above + 1)))
            return;
    }
}

} // namespace

int RunRemoval(const TForm1& mainForm)
{
    const std::vector<std::string> made = LoadSetupMade();
    DeleteClassesKey(".PLV");
    DeleteUserKey(SettingsKey);
    DeleteMachineKey(UninstallKey);
    DeleteShortcut(ReadUserString(QuickLaunchKey, "Quick Launch"));
    DeleteShortcut(ReadUserString(DesktopFolderKey, "Desktop"));
    deleteEmptyKeysAbove(platform::RegistryRoot::CurrentUser, SettingsKey);
    deleteEmptyKeysAbove(platform::RegistryRoot::LocalMachine, UninstallKey);
    // The desktop's folders and files that setup created, where they now hold nothing.
    platform::RemoveSetupLeftovers(made);
    platform::TidyRegistryStore();
    // Whatever the answer, the removal is done.
    // The language's text may be in another code page than the program's name.
    modalQuestions().messageBox(
        nullptr, std::string(ProgramTitle) + " - " + platform::ToUtf8(mainForm.KeptText("Uninstall")),
        mainForm.KeptText("UninstallComplete"), MessageButtons::OkCancel, MessageIcon::None);
    return 0;
}
