#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace platform {

// Writes a file so that a failed, abandoned or killed save never leaves a half-written file in
// place of a good one, and the file is never missing from its folder: the new content goes to a
// temporary file beside the target, which replaces it in one rename by Commit(). Every program
// that writes a file of the user's goes through here.
class SaveFile
{
public:
    // Follows a symbolic link to the file it names, and refuses with EFCreateError "Cannot create
    // file %s: <reason>" a name that cannot be written as a file: a folder, a device, a named
    // pipe, a file the user may not write, a folder that takes no new file where the file does
    // not exist yet.
    explicit SaveFile(std::string path);
    ~SaveFile();

    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    std::ostream& Stream() { return m_inPlace ? static_cast<std::ostream&>(m_memory) : m_stream; }

    // The file actually written: the target of a symbolic link, or the name given.
    const std::string& Path() const { return m_path; }

    // Keep the target's previous content under this name: it is made (a hard link or a copy) once
    // the new content is complete, before the new file takes the target's place. A backup that
    // cannot be made does not stop the save; BackupFailure() tells why it is missing.
    void SetBackupName(std::string name) { m_backupPath = std::move(name); }
    const std::string& BackupFailure() const { return m_backupFailure; }

    // Makes the data durable and puts it in place; raises EWriteError "Cannot write file %s:
    // <reason>" on failure, after which the target and its backup are as they were and the
    // temporary file is gone. A successful commit also removes what earlier saves of the same file
    // left behind when they were killed.
    void Commit();

private:
    void commitInPlace();
    void makeBackup();
    void discard();
    [[noreturn]] void fail(const std::string& reason);

    std::string m_path;
    std::string m_tempPath;
    std::string m_backupPath;
    std::string m_backupFailure;
    std::ofstream m_stream;
    // Where the folder takes no new file but the file itself may be written, the new content is
    // held here and written over the old, which is put back if that fails.
    std::ostringstream m_memory;
    bool m_inPlace = false;
    bool m_committed = false;
};

} // namespace platform
