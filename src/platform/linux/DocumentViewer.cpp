#include "platform/DocumentViewer.h"

#include "platform/linux/Subprocess.h"

#include <string>

namespace platform {

bool HasViewerFor(std::string_view mimeType, std::string_view otherName)
{
    // xdg-mime looks where the desktop looks: the user's and the system's defaults, and the
    // cache of the types each installed application opens.
    for (const std::string_view type : {mimeType, otherName}) {
        if (type.empty())
            continue;
        std::string output;
        const auto status =
            RunProgram({"xdg-mime", "query", "default", std::string(type)}, &output, std::chrono::seconds(5));
        if (status == 0 && output.find(".desktop") != std::string::npos)
            return true;
    }
    return false;
}

std::string DesktopOpener()
{
    return "xdg-open";
}

} // namespace platform
