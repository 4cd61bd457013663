#pragma once

#include "platform/FileIdentity.h"

#include <optional>
#include <string>

// Where the unsaved changes of a collection go when the program is ended with nobody to ask:
// beside the collection, its name without the extension ".plv" followed by ".unsaved.plv"
// ("links.plv" gives "links.unsaved.plv"), so it is never the collection or its backup. An
// untitled collection's copy is "Untitled.unsaved.plv" in `untitledFolder`.
std::string RecoveryFileName(const std::string& collection, const std::string& untitledFolder);

// Where the copy goes when the collection's folder takes no new file: in `dataFolder`, named
// after the collection's full name, so that two collections never share a copy
// ("/home/anna/links.plv" gives "%2Fhome%2Fanna%2Flinks.unsaved.plv"). A name too long for a
// file system takes the collection's own name and a hash of its full name instead. Empty for an
// untitled collection or without a data folder.
std::string DataFolderRecoveryFileName(const std::string& collection, const std::string& dataFolder);

// The version of the collection file a recovery copy was made from is kept beside the copy, in
// this file: a save of the copy over a file changed since then asks first.
std::string RecoveryBaseFileName(const std::string& recovery);
// The text of that file; none stands for a collection that had no file then.
std::string FormatRecoveryBase(const std::optional<platform::FileIdentity>& base);
// What the text says; nothing when it cannot be read (the base is then unknown).
std::optional<std::optional<platform::FileIdentity>> ParseRecoveryBase(const std::string& text);

// The local time of a file's last change as the offer of a copy shows it, "2026-12-17 08:05".
std::string FileTimeText(const std::string& path);

// A name for "save elsewhere" beside `path` that no file has yet: "links (2).plv",
// "links (3).plv", ...; the extension stays.
std::string FreeNumberedFileName(const std::string& path);
