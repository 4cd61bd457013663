#pragma once

#include <fstream>
#include <string>

namespace platform {

// Writes a file through a temporary file beside it. The target is replaced only by Commit(),
// so a failed or abandoned save never leaves a half-written file in place of a good one.
class SaveFile
{
public:
    // Raises EFCreateError "Cannot create file %s" when no file can be created there: the folder
    // does not let us, the name is a folder, or the file is one the user may not write.
    explicit SaveFile(std::string path);
    ~SaveFile();

    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    std::ostream& Stream() { return m_stream; }

    // Keep the target's previous content under this name: once the new content is complete,
    // the target becomes the backup (replacing an older one) and the new file takes its place.
    // A save that fails leaves both the target and the backup as they were.
    void SetBackupName(std::string name) { m_backupPath = std::move(name); }

    // Flushes, makes the data durable and replaces the target; raises EWriteError with the
    // system's reason on failure, after which the target is untouched and the temporary file
    // is gone.
    void Commit();

private:
    void discard();

    std::string m_path;
    std::string m_tempPath;
    std::string m_backupPath;
    std::ofstream m_stream;
    bool m_committed = false;
};

} // namespace platform
