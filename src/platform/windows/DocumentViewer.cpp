#include "platform/DocumentViewer.h"

namespace platform {

bool HasViewerFor(std::string_view, std::string_view)
{
    // Windows opens help files itself.
    return true;
}

std::string DesktopOpener()
{
    // The shell's own opening says whether it found a program.
    return {};
}

} // namespace platform
