#include "model/CollectionFile.h"

#include "model/CollectionFormat.h"
#include "model/TTovTreeNodes.h"
#include "model/TTovTreeStrings.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/SaveFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Opens a file that is no regular one (a pipe, a device) as a stream, with the reader's own
// errors for a name that cannot be opened.
std::ifstream openStream(const std::string& fileName)
{
    std::error_code error;
    std::ifstream in;
    if (!std::filesystem::is_directory(fileName, error))
        in.open(fileName, std::ios::binary);
    if (!in.is_open())
        throw EFOpenError(formatMessage("Cannot open file %s", fileName) + ": " +
                          platform::WhyNotReadable(fileName));
    return in;
}

// Reads a regular file whole; false when no regular file can be opened there.
bool readWhole(const std::string& fileName, std::string& bytes, std::string_view expectedStart)
{
    switch (platform::ReadWholeFile(fileName, bytes, expectedStart)) {
    case platform::WholeFileRead::Read:
        return true;
    case platform::WholeFileRead::Failed:
        throw EReadError(formatMessage("Cannot read file %s", fileName) + ": " + platform::LastSystemError());
    case platform::WholeFileRead::NotRegular:
        break;
    }
    return false;
}

LoadResult load(TTovTreeNodes& nodes, const std::string& fileName, platform::ContentHasher* hasher)
{
    // A regular file is read whole, straight into the block that its links then refer to.
    CollectionFileBlock file;
    if (file.Open(fileName)) {
        const LoadResult result = file.LoadInto(nodes);
        if (hasher)
            *hasher = file.Hasher();
        return result;
    }
    std::ifstream in = openStream(fileName);
    return TTovTreeStrings(nodes).LoadTreeFromStream(in, fileName, hasher);
}

} // namespace

std::string ReadCollectionBytes(const std::string& fileName)
{
    std::string bytes;
    if (readWhole(fileName, bytes, {}))
        return bytes;
    std::ifstream in = openStream(fileName);
    std::ostringstream stream;
    stream << in.rdbuf();
    if (in.bad())
        throw EReadError(formatMessage("Cannot read file %s", fileName));
    return std::move(stream).str();
}

bool CollectionFileBlock::Open(const std::string& fileName)
{
    m_name = fileName;
    return m_file.Open(fileName, *m_block, kCollectionMagic) == platform::WholeFileRead::Read;
}

std::size_t CollectionFileBlock::readStep()
{
    const std::size_t before = m_block->size();
    const std::size_t got = m_file.ReadStep();
    if (m_file.Failed())
        throw EReadError(formatMessage("Cannot read file %s", m_name) + ": " + platform::LastSystemError());
    m_hasher.Add(m_block->data() + before, got);
    return got;
}

LoadResult CollectionFileBlock::LoadInto(TTovTreeNodes& nodes)
{
    const auto readRest = [this] {
        while (readStep() > 0) {
        }
    };
    LoadResult result = LoadResult::NotACollection;
    try {
        result = TTovTreeStrings(nodes).LoadTreeFromBytes(
            m_bytes, m_name, [this] { return readStep(); }, m_file.Size());
    } catch (const EReadError&) {
        readRest();
        throw;
    }
    readRest();
    return result;
}

LoadResult LoadFromFile(TTovTreeNodes& nodes, const std::string& fileName)
{
    return load(nodes, fileName, nullptr);
}

LoadResult LoadFromFile(TTovTreeNodes& nodes, const std::string& fileName,
                        std::optional<platform::FileIdentity>& identity)
{
    platform::ContentHasher hasher;
    const LoadResult result = load(nodes, fileName, &hasher);
    identity = platform::IdentifyFileRead(fileName, hasher);
    return result;
}

bool HasCollectionMagic(const std::string& fileName)
{
    if (platform::KindOfFile(fileName) != platform::FileKind::Regular)
        return false;
    std::ifstream in(fileName, std::ios::binary);
    char magic[kCollectionMagic.size()] = {};
    return in.read(magic, sizeof magic) && std::string_view(magic, sizeof magic) == kCollectionMagic;
}

LoadResult LoadFromStream(TTovTreeNodes& nodes, std::istream& in)
{
    return TTovTreeStrings(nodes).LoadTreeFromStream(in);
}

namespace {

template <typename Write> std::string save(const Write& write, const std::string& fileName, bool withBackup)
{
    platform::SaveFile file(fileName);
    // Beside the file written, so that the backup and the file share one file system. A file
    // that holds no category (written from a collection that was never read, say) never takes
    // the place of a backup.
    const std::string backup = file.Path() + ".bak";
    std::error_code error;
    const auto size = std::filesystem::file_size(file.Path(), error);
    const bool emptyFile = !error && size <= kCollectionMagic.size();
    if (withBackup && !(emptyFile && platform::KindOfFile(backup) != platform::FileKind::Missing))
        file.SetBackupName(backup);
    try {
        write(file.Stream());
    } catch (const EWriteError&) {
        // The stream stopped at the system's refusal; its reason is the one to show.
        throw EWriteError("Cannot write file " + fileName + ": " + platform::LastSystemError());
    }
    file.Commit();
    return file.BackupFailure();
}

} // namespace

void SaveToFile(const TTovTreeNodes& nodes, const std::string& fileName)
{
    save([&nodes](std::ostream& out) { SaveToStream(nodes, out); }, fileName, false);
}

std::string SaveToFileWithBackup(const TTovTreeNodes& nodes, const std::string& fileName)
{
    return save([&nodes](std::ostream& out) { SaveToStream(nodes, out); }, fileName, true);
}

void SaveWrittenToFile(const std::function<void(std::ostream&)>& write, const std::string& fileName)
{
    save(write, fileName, false);
}

std::string SaveBytesWithBackup(const std::string& bytes, const std::string& fileName)
{
    return save(
        [&bytes](std::ostream& out) {
            if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
                throw EWriteError("Stream write error");
        },
        fileName, true);
}

void SaveToStream(const TTovTreeNodes& nodes, std::ostream& out)
{
    TTovTreeStrings(const_cast<TTovTreeNodes&>(nodes)).SaveTreeToStream(out);
}
