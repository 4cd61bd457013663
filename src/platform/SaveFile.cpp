#include "platform/SaveFile.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace platform {

namespace {

// Writes `bytes` over the file's content and makes them durable; the system's reason on failure.
std::string overwrite(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return LastSystemError();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    std::string reason = out ? std::string() : LastSystemError();
    out.close();
    if (reason.empty() && out.fail())
        reason = LastSystemError();
    if (reason.empty() && !SyncFile(path))
        reason = LastSystemError();
    return reason;
}

} // namespace

SaveFile::SaveFile(std::string path) : m_path(ResolveSaveTarget(path))
{
    const auto refuse = [&](const std::string& reason) {
        throw EFCreateError(formatMessage("Cannot create file %s", path) + ": " + reason);
    };
    if (m_path.empty())
        refuse("the symbolic link leads nowhere that can be written");
    // A folder, a device or a pipe stays what it is: writing through one would replace it by a
    // plain file, or feed a device the collection.
    const FileKind kind = KindOfFile(m_path);
    if (kind == FileKind::Folder || kind == FileKind::Other)
        refuse(NotAFileReason(kind));
    if (kind == FileKind::Regular && IsWriteProtected(m_path))
        refuse(LastSystemError());
    m_tempPath = MakeTempFileBeside(m_path);
    if (!m_tempPath.empty())
        m_stream.open(m_tempPath, std::ios::binary | std::ios::trunc);
    if (m_tempPath.empty() || !m_stream.is_open()) {
        const std::string reason = LastSystemError();
        discard();
        if (kind != FileKind::Regular)
            refuse(reason);
        m_inPlace = true;
    }
}

SaveFile::~SaveFile()
{
    if (!m_committed)
        discard();
}

void SaveFile::fail(const std::string& reason)
{
    discard();
    throw EWriteError("Cannot write file " + m_path + ": " + reason);
}

void SaveFile::Commit()
{
    if (m_inPlace) {
        commitInPlace();
        return;
    }
    std::string reason;
    m_stream.flush();
    if (!m_stream)
        reason = LastSystemError();
    m_stream.close();
    if (reason.empty() && m_stream.fail())
        reason = LastSystemError();
    if (reason.empty() && !SyncFile(m_tempPath))
        reason = LastSystemError();
    if (!reason.empty())
        fail(reason);
    CopyAccessRights(m_path, m_tempPath);
    makeBackup();
    // The one step that puts the new content in place: a reader, or a crash, finds either the old
    // file or the new one under the name.
    if (!ReplaceFile(m_tempPath, m_path))
        fail(LastSystemError());
    m_tempPath.clear();
    m_committed = true;
    RemoveOrphanTemporaries(m_path, {});
}

void SaveFile::makeBackup()
{
    if (m_backupPath.empty() || KindOfFile(m_path) != FileKind::Regular)
        return;
    // Made under a temporary name and renamed over the old backup, so that a folder or a
    // protected file in the backup's place stays as it is and the old backup is never half gone.
    const std::string copy = MakeTempFileBeside(m_path);
    if (copy.empty()) {
        m_backupFailure = LastSystemError();
        return;
    }
    if (!LinkOrCopyFile(m_path, copy, m_backupFailure)) {
        std::remove(copy.c_str());
        return;
    }
    const FileKind existing = KindOfFile(m_backupPath);
    if (existing == FileKind::Folder || existing == FileKind::Other) {
        m_backupFailure = NotAFileReason(existing);
    } else if (!ReplaceFile(copy, m_backupPath)) {
        m_backupFailure = LastSystemError();
    } else {
        return;
    }
    std::remove(copy.c_str());
}

void SaveFile::commitInPlace()
{
    std::string old;
    {
        std::ifstream in(m_path, std::ios::binary);
        if (!in.is_open())
            fail(LastSystemError());
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            fail(LastSystemError());
    }
    // No file can be made in the folder, so neither can a backup.
    if (!m_backupPath.empty())
        m_backupFailure = "the folder takes no new file";
    const std::string reason = overwrite(m_path, m_memory.str());
    if (!reason.empty()) {
        overwrite(m_path, old);
        fail(reason);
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
