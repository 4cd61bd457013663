#include "platform/DisplaySession.h"

namespace platform {

// The system tells every clipboard viewer of every change; nothing to prepare.
void PrepareDisplaySession() {}

} // namespace platform
