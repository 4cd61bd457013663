#include "app/EndSignalWatch.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "app/TApplication.h"
#include "app/ToolkitPlatform.h"
#include "controls/ApplicationError.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "platform/DisplaySession.h"
#include "platform/ProgramFolder.h"
#include "platform/Session.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace {

// A later start's request, once no question of this copy is open: the question is answered
// first, then the window comes back and the file opens.
void showOnRequest(const std::string& file)
{
    if (QApplication::activeModalWidget()) {
        QApplication::activeModalWidget()->activateWindow();
        QTimer::singleShot(500, qApp, ReportErrors([file] { showOnRequest(file); }));
        return;
    }
    Form1->ShowOnRequest(file);
}

} // namespace

int main(int argc, char** argv)
{
    platform::PrepareDisplaySession();
    // Ended with a word rather than aborted by the toolkit.
    if (const std::optional<std::string> problem = ChooseToolkitPlatform()) {
        std::fprintf(stderr, "pelvor: %s\n", problem->c_str());
        return 1;
    }
    TApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);

    // One copy per user and display: a later start hands its request to the running copy.
    std::error_code noFolder;
    const std::string startFolder = std::filesystem::current_path(noFolder).string();
    SingleInstance instance(platform::RuntimeFolder(), platform::DisplayKey());
    if (!instance.Claim())
        if (const std::optional<int> exitCode = HandToRunningCopy(instance, arguments, startFolder))
            return *exitCode;

    TProgramWindows windows;
    try {
        if (const std::optional<int> exitCode =
                StartUp(&application, windows, platform::ExecutableFolder(), arguments))
            return *exitCode;
    } catch (const std::exception& error) {
        // Nothing can run without its settings: a registry file that cannot be read is shown
        // and left as it is.
        TApplication::ShowException(error);
        return 1;
    }

    instance.SetHandler([](const InstanceRequest& request) {
        if (request.kind == InstanceRequest::Kind::Quit)
            return Form1->EndOnRequest();
        showOnRequest(request.file.empty() ? request.notAFile : request.file);
        return true;
    });
    // The desktop session's end is a close like any other, and the session waits for the
    // answer; where it allows no question, what would be lost is kept as a signal keeps it.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     ReportErrors([](QSessionManager& manager) {
                         if (manager.allowsInteraction()) {
                             if (!Form1->SessionEndQuery())
                                 manager.cancel();
                             manager.release();
                         } else {
                             Form1->WriteStateWithoutQuestion();
                         }
                     }));
    EndSignalWatch endSignals([](int) { Form1->EndWithoutQuestion(); });
    return TApplication::exec();
}
