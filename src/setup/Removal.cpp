#include "setup/Removal.h"

#include "controls/ModalQuestions.h"
#include "main/TForm1.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "setup/TForm3.h"

int RunRemoval(const TForm1& mainForm)
{
    DeleteClassesKey(".PLV");
    DeleteUserKey(SettingsKey);
    DeleteMachineKey(UninstallKey);
    DeleteShortcut(ReadUserString(QuickLaunchKey, "Quick Launch"));
    DeleteShortcut(ReadUserString(DesktopFolderKey, "Desktop"));
    // Whatever the answer, the removal is done.
    // The language's text may be in another code page than the program's name.
    modalQuestions().messageBox(
        nullptr, std::string(ProgramTitle) + " - " + platform::ToUtf8(mainForm.KeptText("Uninstall")),
        mainForm.KeptText("UninstallComplete"), MessageButtons::OkCancel, MessageIcon::None);
    return 0;
}
