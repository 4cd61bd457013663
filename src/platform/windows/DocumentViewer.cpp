#include "platform/DocumentViewer.h"

namespace platform {

bool HasViewerFor(std::string_view, std::string_view)
{
    // Windows opens help files itself.
    return true;
}

} // namespace platform
