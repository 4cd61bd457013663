#include "app/StartUp.h"
#include "app/TApplication.h"
#include "platform/DisplaySession.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv)
{
    platform::PrepareDisplaySession();
    TApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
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
    return TApplication::exec();
}
