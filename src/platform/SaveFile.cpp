#include "platform/SaveFile.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <filesystem>

namespace platform {

SaveFile::SaveFile(std::string path) : m_path(ResolveSaveTarget(path))
{
    // A folder, or a file the user may not write, is no file to create: it stays as it is.
    std::error_code error;
    if (m_path.empty() || std::filesystem::is_directory(m_path, error) || IsWriteProtected(m_path))
        throw EFCreateError(formatMessage("Cannot create file %s", path));
    m_tempPath = MakeTempFileBeside(m_path);
    if (!m_tempPath.empty())
        m_stream.open(m_tempPath, std::ios::binary | std::ios::trunc);
    if (m_tempPath.empty() || !m_stream.is_open()) {
        // The folder refused the file (it is missing, or may not be written): say why.
        const std::string reason = LastSystemError();
        discard();
        throw EFCreateError(formatMessage("Cannot create file %s", path) + ": " + reason);
    }
}

SaveFile::~SaveFile()
{
    if (!m_committed)
        discard();
}

void SaveFile::Commit()
{
    std::string reason;
    m_stream.flush();
    if (!m_stream)
        reason = LastSystemError();
    m_stream.close();
    if (reason.empty() && m_stream.fail())
        reason = LastSystemError();
    if (reason.empty() && !SyncFile(m_tempPath))
        reason = LastSystemError();
    if (reason.empty()) {
        CopyAccessRights(m_path, m_tempPath);
        bool rotated = false;
        if (!m_backupPath.empty() && FileExists(m_path)) {
            if (ReplaceFile(m_path, m_backupPath))
                rotated = true;
            else
                reason = LastSystemError();
        }
        if (reason.empty() && !ReplaceFile(m_tempPath, m_path)) {
            reason = LastSystemError();
            // Put the previous content back where it was.
            if (rotated)
                ReplaceFile(m_backupPath, m_path);
        }
    }
    if (!reason.empty()) {
        discard();
        throw EWriteError("Cannot write file " + m_path + ": " + reason);
    }
    m_committed = true;
}

void SaveFile::discard()
{
    if (m_stream.is_open())
        m_stream.close();
    if (!m_tempPath.empty())
        std::remove(m_tempPath.c_str());
    m_tempPath.clear();
}

} // namespace platform
