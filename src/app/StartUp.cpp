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
#include "platform/Text.h"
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

namespace {

// A relative name on the command line means one in the folder the program was started from.
std::string argumentFrom(const std::vector<std::string>& arguments, const std::filesystem::path& startFolder)
{
    if (arguments.empty() || arguments.front().empty())
        return {};
    const std::filesystem::path argument = arguments.front();
    if (argument.is_absolute() || arguments.front() == "/un" || startFolder.empty())
        return arguments.front();
    return (startFolder / argument).lexically_normal().string();
}

// Loads CurrentFile; a file damaged part-way, or one that is no file, is reported and the
// program starts with what was read.
void openAtStart()
{
    try {
        Form1->OpenCurrentFile(nullptr);
    } catch (const std::exception& failure) {
        TApplication::ShowException(failure);
    }
}

} // namespace

std::optional<int> StartUp(TApplication* application, TProgramWindows& windows,
                           const std::string& programFolder, const std::vector<std::string>& arguments)
{
    ShowMainForm = false;
    std::error_code error;
    const std::filesystem::path startFolder = std::filesystem::current_path(error);
    platform::SetProgramFolder(programFolder);
    std::filesystem::current_path(platform::ProgramFolder(), error);
    if (error)
        throw EInOutError("Cannot change to the folder " + platform::ProgramFolder() + ": " +
                          error.message());

    const std::string argument = argumentFrom(arguments, startFolder);
    // Anything of that name is taken, so that a folder or a pipe is reported rather than passed
    // over.
    const bool argumentNamesFile =
        !argument.empty() && platform::KindOfFile(argument) != platform::FileKind::Missing;
    if (argumentNamesFile)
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
        if (!arguments.empty() && arguments.front() == "/un")
            return RunRemoval(*Form1);
        if (argumentNamesFile) {
            CurrentFile = argument;
        } else if (DialogWindow && !DialogWindow->OpenLastFile()) {
            // The user asked not to have the last collection opened: start untitled.
            CurrentFile.clear();
        }
        Form1->UpdateTitle();
        openAtStart();
        const std::string path = CurrentFile.empty() || std::filesystem::path(CurrentFile).is_absolute()
                                     ? CurrentFile
                                     : platform::ProgramFolder() + CurrentFile;
        if (!path.empty() && platform::KindOfFile(path) == platform::FileKind::Missing) {
            // Said at once: saving would make a new file under the name, and the user may
            // rather look for the old one, or its backup.
            modalQuestions().messageBox(
                nullptr, "Кламбир v1.4",
                platform::JoinText({Form1->KeptText("CollectionMissing"), "\r\n", path}), MessageButtons::Ok,
                MessageIcon::Error);
        }
        try {
            Form1->OfferRecoveryCopy();
        } catch (const std::exception& failure) {
            TApplication::ShowException(failure);
        }
        const bool runMinimized = DialogWindow && DialogWindow->RunMinimize();
        ShowMainForm = !runMinimized;
        if (ShowMainForm)
            Form1->show();
        else
            Form1->StartOutOfSight();
    } else {
        // The setup window's OK shows the main window; its Exit ends the program here.
        TForm3 setup(*Form1);
        if (setup.exec() == TForm3::ExitResult)
            return 0;
        SettingsKeyPending = !UserKeyExists(SettingsKey);
        ShowMainForm = true;
        // A collection named on the command line is opened as on any later start.
        if (argumentNamesFile)
            openAtStart();
    }

    if (application) {
        application->OnMinimize = [] { Form1->OnMinimize(); };
        application->OnRestore = [] { Form1->OnRestore(); };
    }
    return std::nullopt;
}
