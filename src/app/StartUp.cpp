#include "app/StartUp.h"

#include "app/TApplication.h"
#include "controls/ModalQuestions.h"
#include "dialog/TForm2.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"
#include "setup/Removal.h"
#include "setup/TForm3.h"

#include <filesystem>

TProgramWindows::TProgramWindows() = default;

TProgramWindows::~TProgramWindows()
{
    DialogForm.reset();
    Form1 = nullptr;
    MainForm.reset();
}

std::optional<int> StartUp(TApplication* application, TProgramWindows& windows,
                           const std::string& programFolder, const std::vector<std::string>& arguments)
{
    ShowMainForm = false;
    platform::SetProgramFolder(programFolder);
    std::error_code error;
    std::filesystem::current_path(platform::ProgramFolder(), error);
    if (error)
        throw EInOutError("Cannot change to the folder " + platform::ProgramFolder() + ": " +
                          error.message());

    const std::string argument = arguments.empty() ? std::string() : arguments.front();
    if (!argument.empty() && platform::FileExists(argument))
        CurrentFile = argument;
    const bool normalRun = UserKeyExists(SettingsKey);
    // A value of a type the program never writes does not keep it from starting: it is taken
    // as empty, reported with the other settings in one message, and the next save writes it.
    std::vector<std::string> failures;
    if (normalRun) {
        CurrentFile = ReadStoredText("LastFile", failures);
        ChosenLanguageFile = ReadStoredText("Language", failures);
    }

    windows.MainForm = std::make_unique<TForm1>();
    Form1 = windows.MainForm.get();
    if (application)
        application->MainForm = Form1;
    // The dialog fills its icon chooser from the icons the main window has just loaded.
    windows.DialogForm = std::make_unique<TForm2>();

    if (normalRun) {
        windows.DialogForm->LoadSettings(std::move(failures));
        // Exactly this argument, in small letters, removes what setup installed.
        if (!arguments.empty() && argument == "/un")
            return RunRemoval(*Form1);
        if (!argument.empty() && platform::FileExists(argument))
            CurrentFile = argument;
        try {
            Form1->file_openClick(nullptr);
        } catch (const std::exception& failure) {
            // A collection damaged part-way is reported; the program starts with what was read.
            TApplication::ShowException(failure);
        }
        const bool runMinimized = DialogWindow && DialogWindow->RunMinimize();
        ShowMainForm = !runMinimized;
        if (ShowMainForm)
            Form1->show();
        else if (!Form1->CanHideInTray())
            Form1->showMinimized();
    } else {
        // The setup window's OK shows the main window; its Exit ends the program here.
        TForm3 setup(*Form1);
        if (setup.exec() == TForm3::ExitResult)
            return 0;
        ShowMainForm = true;
    }

    if (application) {
        application->OnMinimize = [] { Form1->OnMinimize(); };
        application->OnRestore = [] { Form1->OnRestore(); };
    }
    return std::nullopt;
}
