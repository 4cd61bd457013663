#include "platform/ClipboardText.h"

namespace platform {

// Where the program has no clipboard reader of its own, the toolkit's clipboard serves.
ClipboardText ReadClipboardText(std::size_t, std::chrono::milliseconds)
{
    return {};
}

} // namespace platform
