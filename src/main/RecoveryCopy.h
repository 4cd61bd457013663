#pragma once

#include <string>

// Where the unsaved changes of a collection go when the program is ended with nobody to ask:
// beside the collection, its name without the extension ".plv" followed by ".unsaved.plv"
// ("links.plv" gives "links.unsaved.plv"), so it is never the collection or its backup. An
// untitled collection's copy is "Untitled.unsaved.plv" in `untitledFolder`.
std::string RecoveryFileName(const std::string& collection, const std::string& untitledFolder);
