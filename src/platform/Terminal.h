#pragma once

namespace platform {

// Whether the standard error stream goes to a terminal, where a progress line that rewrites
// itself can be shown.
bool StandardErrorIsTerminal();

} // namespace platform
