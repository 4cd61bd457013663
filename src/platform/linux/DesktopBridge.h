#pragma once

#include "platform/Registry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The few registry entries through which the program reaches the desktop, given the effect a
// user expects on a freedesktop desktop. The emulated registry keeps every value as usual; for
// these entries the desktop's files are kept in step, and reads come from the desktop:
//
// - HKEY_LOCAL_MACHINE SOFTWARE\Microsoft\Windows\CurrentVersion\Run, value "Pelvor": the
//   autostart entry AutostartFile(). Writing the command writes the entry, deleting the value
//   deletes it, reading gives the entry's command back in the registry's form.
// - HKEY_CLASSES_ROOT ".plv" and the class "linkcollection": while ".plv" names a class, the
//   MIME type CollectionMimeType() matches "*.plv" and "*.PLV" (MimePackageFile(), and the
//   desktop's MIME database is rebuilt); while the class has an open command, HandlerEntryFile()
//   runs it with the file; while ".plv" names that class, that entry is the type's default
//   application in MimeAppsFile().
// - HKEY_CURRENT_USER SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders, value
//   "Desktop", reads DesktopFolder(); ...\GrpConv\MapGroups, value "Quick Launch", reads
//   ApplicationsFolder(). Both keys always exist.
namespace platform::desktop {

inline constexpr std::string_view kCollectionMimeType = "application/x-pelvor-collection";

// $XDG_CONFIG_HOME and $XDG_DATA_HOME when set to an absolute path, else ~/.config and
// ~/.local/share; empty when not even HOME is known.
std::string ConfigHome();
std::string DataHome();

// The user's desktop folder: what xdg-user-dir gives for DESKTOP, else XDG_DESKTOP_DIR of
// user-dirs.dirs, else ~/Desktop. Empty when none is known.
std::string DesktopFolder();
// The applications menu folder, DataHome()/applications.
std::string ApplicationsFolder();

std::string AutostartFile();    // ConfigHome()/autostart/pelvor.desktop
std::string MimePackageFile();  // DataHome()/mime/packages/pelvor-collection.xml
std::string HandlerEntryFile(); // ApplicationsFolder()/pelvor-linkcollection.desktop
std::string MimeAppsFile();     // ConfigHome()/mimeapps.list

// A picture for a desktop entry's Icon from a registry icon location such as "/opt/p/pelvor, 1":
// the index is dropped, and a file that is no picture (the program itself) stands for the
// PNG picture of the same name beside it ("/opt/p/pelvor.png").
std::string IconFile(std::string_view location);

// Whether the key exists even when the emulated registry does not hold it.
bool AlwaysPresent(RegistryRoot root, std::string_view path);

// The key as the program sees it: `key` itself, or `key` with the desktop kept in step when it
// is one of the entries above. `mayChange` tells whether the root may be changed at all.
std::unique_ptr<RegistryKey> Bridge(RegistryRoot root, std::string_view path,
                                    std::unique_ptr<RegistryKey> key, std::function<bool()> mayChange);

} // namespace platform::desktop
