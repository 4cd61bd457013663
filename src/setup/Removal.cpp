#include "setup/Removal.h"

#include "controls/ModalQuestions.h"
#include "main/TForm1.h"
#include "platform/SetupPlaces.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "setup/SetupRecord.h"
#include "setup/TForm3.h"

int RunRemoval(const TForm1& mainForm)
{
    const std::vector<std::string> made = LoadSetupMade();
    DeleteClassesKey(".PLV");
    DeleteUserKey(SettingsKey);
    DeleteMachineKey(UninstallKey);
    DeleteShortcut(ReadUserString(QuickLaunchKey, "Quick Launch"));
    DeleteShortcut(ReadUserString(DesktopFolderKey, "Desktop"));
    // The desktop's folders and files that setup created, where they now hold nothing.
    platform::RemoveSetupLeftovers(made);
    // Whatever the answer, the removal is done.
    // The language's text may be in another code page than the program's name.
    modalQuestions().messageBox(
        nullptr, std::string(ProgramTitle) + " - " + platform::ToUtf8(mainForm.KeptText("Uninstall")),
        mainForm.KeptText("UninstallComplete"), MessageButtons::OkCancel, MessageIcon::None);
    return 0;
}
