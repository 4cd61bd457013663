#pragma once

#include <string>

// Where the program's own files lie: language files, the help file and the icons folder are
// found beside the executable.
namespace platform {

// The executable's folder, ending in a separator, unless start-up set another.
const std::string& ProgramFolder();
// Sets the program folder; a separator is added at its end where it lacks one.
void SetProgramFolder(std::string folder);
// The folder of the running executable, ending in a separator.
std::string ExecutableFolder();

// ProgramFolder() followed by "ICONS" and a separator: the folder of the category icons.
std::string IconsFolder();

// The name made relative to the program folder when the file lies in it or below it (a bare
// file name, or "sub/name"); any other name comes back unchanged. Relative names are taken
// against the working directory.
std::string ProgramRelativeName(const std::string& fileName);

} // namespace platform
