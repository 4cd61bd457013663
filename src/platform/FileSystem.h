#pragma once

#include <string>

// File operations whose safe form differs between operating systems.
namespace platform {

// Creates an empty file with a fresh name in the folder of `path` and returns its name;
// returns an empty string when the folder does not let us create one.
std::string MakeTempFileBeside(const std::string& path);

// Makes the content of a closed file durable before it replaces another.
bool SyncFile(const std::string& path);

// Gives `to` the access rights of `from` when `from` exists (a replaced file keeps its mode).
void CopyAccessRights(const std::string& from, const std::string& to);

// Replaces `to` by `from` in one step: a reader sees either the old or the new file.
bool ReplaceFile(const std::string& from, const std::string& to);

// The name a save writes to: the target of a symbolic link rather than the link itself.
std::string ResolveSaveTarget(const std::string& path);

// The system's reason for the last failed file operation of this thread.
std::string LastSystemError();

} // namespace platform
