#pragma once

#include "platform/Registry.h"

#include <string>

// The registry on Linux: one REGEDIT4 file per root in the registry folder. Every change takes
// the root's lock, reads the file afresh, applies itself and replaces the file in one step, so
// copies of the program running side by side see and keep each other's changes.
namespace platform {

// $PELVOR_REGISTRY when set, else $XDG_CONFIG_HOME/pelvor, else ~/.config/pelvor.
std::string RegistryFolder();

// The file that holds a root, such as ".../HKEY_CURRENT_USER.reg".
std::string RegistryFile(RegistryRoot root);

} // namespace platform
