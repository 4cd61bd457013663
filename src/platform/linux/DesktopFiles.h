#pragma once

#include <optional>
#include <string>
#include <string_view>

// Small file routines for the desktop's files: entries, the MIME package, mimeapps.list.
namespace platform::desktop {

// The whole file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);

// Replaces the file by the text in one step, creating its folder; a new file gets `mode`.
// Gives true when the file changed, false when it held the text already, nothing on failure.
std::optional<bool> WriteFileIfChanged(const std::string& path, const std::string& text,
                                       unsigned mode = 0644);

// True when a file was there and has gone.
bool RemoveFile(const std::string& path);

// In the [Default Applications] group of a mimeapps.list: makes the entry the type's default,
// or takes away a default that names the entry (one the user chose otherwise stays). Other lines
// stay as they are. False when the file cannot be written.
bool SetDefaultApplication(const std::string& file, std::string_view type, std::string_view entryId,
                           bool makeDefault);

} // namespace platform::desktop
