#pragma once

#include "model/TTovTreeStrings.h"

#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

class TTovTreeNodes;

// Loading and saving a whole collection; the tree view control forwards its own
// LoadFromFile, SaveToFile, LoadFromStream and SaveToStream here.

// Raises EFOpenError "Cannot open file %s" when the file cannot be opened (the collection is
// then unchanged) and EReadError for damaged content. A file of another kind leaves the
// collection empty and gives LoadResult::NotACollection: the program shows "Invalid format",
// a command-line tool reports an error.
LoadResult LoadFromFile(TTovTreeNodes& nodes, const std::string& fileName);
// The same, also giving what the file held as it was read (nothing when no file can be read
// there now), taken from the bytes read so that the file is read once.
LoadResult LoadFromFile(TTovTreeNodes& nodes, const std::string& fileName,
                        std::optional<platform::FileIdentity>& identity);
LoadResult LoadFromStream(TTovTreeNodes& nodes, std::istream& in);

// The file's bytes as they are, for a merge or a reload; raises EFOpenError "Cannot open file
// %s" when it cannot be opened, EReadError when the read fails.
std::string ReadCollectionBytes(const std::string& fileName);

// A collection file read whole into one block that the links of the collection read from it
// refer to in place; each step of the file is read, hashed and parsed while it is still in the
// processor's cache.
class CollectionFileBlock
{
public:
    // Opens the file; false when no regular file can be opened there (the stream reader then
    // opens it its own way and reports why).
    bool Open(const std::string& fileName);
    // Reads the collection as LoadFromFile does, then the rest of the file, also when the
    // content is damaged (the error is raised once the file is read). A file that does not begin
    // with the magic is read no further than its first few megabytes.
    LoadResult LoadInto(TTovTreeNodes& nodes);
    // The bytes read, and their hash.
    const TSharedBytes& Bytes() const { return m_bytes; }
    const platform::ContentHasher& Hasher() const { return m_hasher; }

private:
    std::size_t readStep();

    std::string m_name;
    std::shared_ptr<std::string> m_block = std::make_shared<std::string>();
    TSharedBytes m_bytes = m_block;
    platform::WholeFileReader m_file;
    platform::ContentHasher m_hasher;
};

// Whether the file begins with the collection file's magic: one without it is no collection to
// write over.
bool HasCollectionMagic(const std::string& fileName);

// Writes through a temporary file that replaces the target only when it is complete: on any
// failure the old file is untouched. Raises EFCreateError "Cannot create file %s" when the
// file cannot be created, EWriteError when the write does not complete.
void SaveToFile(const TTovTreeNodes& nodes, const std::string& fileName);
// The same, keeping the file's previous content as its backup, the name of the file written
// (a symbolic link's target) followed by ".bak". A backup that cannot be made does not stop
// the save: the result is then the system's reason, empty when the backup was made or none was
// needed.
std::string SaveToFileWithBackup(const TTovTreeNodes& nodes, const std::string& fileName);
// The same for a collection already written to memory (SaveToStream's bytes).
std::string SaveBytesWithBackup(const std::string& bytes, const std::string& fileName);
void SaveToStream(const TTovTreeNodes& nodes, std::ostream& out);
// Writes the file as SaveToFile does, its content written to the stream by `write` (which
// raises EWriteError when it cannot go on), for a collection written without building it.
void SaveWrittenToFile(const std::function<void(std::ostream&)>& write, const std::string& fileName);
