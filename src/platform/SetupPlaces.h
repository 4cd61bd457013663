#pragma once

#include <string>
#include <vector>

// The files and folders of the desktop that installing the program's shortcuts and association
// may create, so that the removal takes away what setup made and nothing that was there before.
namespace platform {

// Every such place; setup notes those that did not exist before it ran and do after.
std::vector<std::string> SetupPlaces();

// After the removal, takes away those of `made` (places setup created) that now hold nothing of
// anyone's: empty folders, a list of default applications without entries, a MIME database
// built from no package, a cache of the types applications open that names none.
void RemoveSetupLeftovers(const std::vector<std::string>& made);

// Whether the program's package has put its own entry into the system's applications menu; a
// shortcut of setup's there would be a second one.
bool PackageMenuEntryInstalled();

} // namespace platform
