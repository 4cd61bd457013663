#pragma once

#include <string>

// The registry routines through which the whole program reads and writes its registry entries.
// Each call opens its key, does one thing and closes the key again; no key stays open between
// calls. Key paths are relative to the root named by the routine (User: HKEY_CURRENT_USER,
// Machine: HKEY_LOCAL_MACHINE, Classes: HKEY_CLASSES_ROOT), such as "Software\Orbent\Pelvor";
// an empty value name is the key's default value. Failures raise ERegistryError. A flag is a
// four-byte REG_DWORD holding 1 or 0; a text is a REG_SZ stored with its terminating zero byte.

bool UserKeyExists(const std::string& key);
bool UserValueExists(const std::string& key, const std::string& name);

// The empty text when the key or value is missing or holds no data; "Invalid data type for '%s'"
// for a value that is no text.
std::string ReadUserString(const std::string& key, const std::string& name);
// "Failed to set data for '%s'" when the key is missing (it is not created) or refuses the value.
void WriteUserString(const std::string& key, const std::string& name, const std::string& text);

// True for any non-zero number; "Failed to get data for '%s'" when the key or value is missing,
// "Invalid data type for '%s'" when the value is no REG_DWORD.
bool ReadUserFlag(const std::string& key, const std::string& name);
// Creates the key when missing; "Failed to set data for '%s'" when the value cannot be written.
void WriteUserFlag(const std::string& key, const std::string& name, bool flag);

// A number kept as a REG_DWORD, its four bytes read as a signed number (a window's place may
// lie left of or above the first screen). Fails as ReadUserFlag does.
int ReadUserInteger(const std::string& key, const std::string& name);
// Creates the key when missing; "Failed to set data for '%s'" when the value cannot be written.
void WriteUserInteger(const std::string& key, const std::string& name, int number);

// Creates the key when missing; "Failed to set data for '%s'" when that is refused or the value
// cannot be written.
void WriteMachineString(const std::string& key, const std::string& name, const std::string& text);
// Silent: a missing key or value, or one that cannot be deleted, is passed over.
void DeleteMachineValue(const std::string& key, const std::string& name);

// Delete the key with every key below it, depth first. Silent like DeleteMachineValue.
void DeleteClassesKey(const std::string& key);
void DeleteUserKey(const std::string& key);
void DeleteMachineKey(const std::string& key);

// Creates the key, with any missing keys above it, under HKEY_CURRENT_USER (the settings store
// creates its key this way); "Failed to create key %s" with the key path when that is refused.
void CreateUserKey(const std::string& key);

// The association of files "." + `extension` with the class `className` under
// HKEY_CLASSES_ROOT: the extension names the class, the class carries `description`, the icon
// at index 1 of `programPath` and the open command `"programPath" "%1"`. "Failed to set data
// for ''" when a key cannot be written.
void AssociateExtension(const std::string& extension, const std::string& className,
                        const std::string& description, const std::string& programPath);

// The program's shortcut in `folder`: the folder, a separator and "Кламбир.lnk". Empty for an
// empty folder, which names no folder at all: the shortcut would land in the root of the file
// system.
std::string ShortcutPath(const std::string& folder);
// Writes the shortcut to `programPath` (description "Кламбир v1.4", icon 1 of the program)
// into `folder`, replacing one that is there. An empty folder is passed over, and so is a
// shortcut that cannot be saved.
void CreateShortcut(const std::string& folder, const std::string& programPath);
// Deletes the shortcut in `folder` when there is one; nothing is reported.
void DeleteShortcut(const std::string& folder);
