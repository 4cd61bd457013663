#include "platform/DisplaySession.h"

namespace platform {

// The system tells every clipboard viewer of every change; nothing to prepare.
void PrepareDisplaySession() {}

bool OnlyWaylandSession()
{
    return false;
}

bool OtherProgramsCopiesSeen(std::string_view)
{
    return true;
}

} // namespace platform
