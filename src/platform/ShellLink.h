#pragma once

#include <string>

// Shell links (shortcuts) to a program: a ".lnk" shell link on Windows; on Linux a desktop
// entry (a ".desktop" launcher), which the desktop folder shows as an icon and the applications
// folder as a menu entry.
namespace platform {

// The file a link at `linkPath` lives in: on Windows `linkPath` itself; on Linux the same name
// with ".desktop" in place of a final ".lnk" (added when there is none).
std::string ShellLinkFile(const std::string& linkPath);

// Whether `linkPath` names a file in a folder: a name without any folder, or whose folder part
// is empty (a missing folder value followed by a separator), would land in the working
// directory or the root of the file system, and is refused by the two routines below.
bool ShellLinkPathHasFolder(const std::string& linkPath);

// Writes the link to program `target` (no arguments, no working directory of its own), with the
// description and the icon at `iconIndex` of `iconPath`; an existing link is replaced. On Linux
// the entry's name is the link's file name without extension, the icon the picture IconFile
// gives for `iconPath`, the folder is created when missing, and the launcher is made executable
// and marked trusted ("gio set FILE metadata::trusted true", when gio is there). Gives false,
// and writes nothing, for a path without a folder; false as well when the link cannot be saved.
// On Windows raises EPelvorError with the system's text when no shell link object can be made.
bool CreateShellLink(const std::string& linkPath, const std::string& target, const std::string& description,
                     const std::string& iconPath, int iconIndex);

// Deletes the link's file; false when the path has no folder, or there was no file to delete.
bool DeleteShellLink(const std::string& linkPath);

} // namespace platform
