/*
 * Keeps each collection's merge-base versions and declined conflict copies on disk, in a folder
 * named by the hash of the collection's canonical path. Load reads that folder's index, checks
 * each named version file by name, size and hash, and adds the sound ones to a history. Save
 * writes the version files the folder lacks, then the index, then removes the version files the
 * new index no longer names. IsDeclined and Decline read and rewrite the declined records of the
 * same index. Every index line is a Record, written by Record::line and read back by parseRecord,
 * with values passed through escape and unescape.
 */
#include "model/MergeBaseStore.h"

#include "model/VersionAncestry.h"
#include "platform/FileSystem.h"
#include "platform/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "pelvor-merge-bases";
constexpr std::string_view kIndex = "index";
constexpr std::string_view kVersionExtension = ".plv";

// Takes the whole text as one number or nothing: "12x", an empty text and a value out of the
// type's range all give none, and with base 16 "ff" gives 255.
template <typename Number> std::optional<Number> number(std::string_view text, int base = 10)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Values go one a field, fields apart by spaces and records by line ends.
std::string escape(std::string_view value)
{
    std::string escaped;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Space, control bytes, DEL, '%' and '=' become %XX, so a value never holds the space, '='
        // or line end that separate fields and records; a space becomes "%20".
        if (byte <= ' ' || byte == '%' || byte == '=' || byte == 0x7f) {
            escaped += '%';
            escaped += "0123456789ABCDEF"[byte >> 4];
            escaped += "0123456789ABCDEF"[byte & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string unescape(std::string_view value)
{
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '%' turns into a byte only when two hex digits follow it; any other '%' is kept as it
        // stands.
        const auto code = value[i] == '%' && i + 2 < value.size()
                              ? number<unsigned>(value.substr(i + 1, 2), 16)
                              : std::nullopt;
        if (code) {
            plain += static_cast<char>(*code);
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

struct Record
{
    std::string kind;
    std::vector<std::pair<std::string, std::string>> fields; // values unescaped

    // The first field with that key, or an empty text when the key is missing, which number()
    // reads as none and "loaded" as not "1".
    std::string get(std::string_view key) const
    {
        for (const auto& [name, value] : fields)
            if (name == key)
                return value;
        return {};
    }
    // Only the values are escaped; the kinds and keys the store writes hold no space or '='.
    std::string line() const
    {
        std::string text = kind;
        for (const auto& [name, value] : fields)
            text += " " + name + "=" + escape(value);
        return text + "\n";
    }
};

// Splits on single spaces. An empty word never sets the kind, so leading spaces are passed over;
// later words without '=' are dropped, and a field splits at its first '='.
Record parseRecord(std::string_view line)
{
    Record record;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        const std::string_view word = line.substr(start, end - start);
        if (record.kind.empty()) {
            record.kind = word;
        } else if (const std::size_t equals = word.find('='); equals != word.npos) {
            record.fields.emplace_back(word.substr(0, equals), unescape(word.substr(equals + 1)));
        }
        start = end + 1;
    }
    return record;
}

// The state of one collection as its index holds it.
struct Index
{
    std::vector<Record> versions;
    std::vector<Record> declined;
};

// Reads in binary so the bytes match those hashed. On failure `reason` names the path and the
// system's cause.
std::optional<std::string> readWhole(const std::string& path, std::string& reason)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = path + ": " + platform::WhyNotReadable(path);
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        reason = path + ": " + platform::LastSystemError();
        return std::nullopt;
    }
    return bytes;
}

KeptOutcome failure(std::string reason)
{
    return {false, std::move(reason)};
}

// Two spellings of one path come to one text, so they share a folder: absolute, then weakly
// canonical, else lexically normal, else the path as given.
std::string canonicalPath(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return path;
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : canonical).string();
}

// The index of the collection kept in `place`: nothing when none is kept, a failure when it
// cannot be read or was kept for another collection.
std::optional<Index> readIndex(const std::string& place, const std::string& collection, KeptOutcome& outcome)
{
    const std::string file = place + platform::PathDelim + std::string(kIndex);
    // No index means nothing kept: none, with `outcome` left as it was, which callers take as
    // success.
    if (platform::KindOfFile(file) == platform::FileKind::Missing)
        return std::nullopt;
    std::string reason;
    const auto text = readWhole(file, reason);
    if (!text) {
        outcome = failure(reason);
        return std::nullopt;
    }
    Index index;
    bool header = false, ours = false;
    // Unknown kinds are passed over. When several collection records appear, the last one decides
    // whether the index is ours.
    for (std::size_t start = 0; start < text->size();) {
        const std::size_t end = std::min(text->find('\n', start), text->size());
        const Record record = parseRecord(std::string_view(*text).substr(start, end - start));
        start = end + 1;
        if (record.kind == kHeader)
            header = true;
        else if (record.kind == "collection")
            ours = record.get("path") == collection;
        else if (record.kind == "version")
            index.versions.push_back(record);
        else if (record.kind == "declined")
            index.declined.push_back(record);
    }
    // Without the header the file is not an index; without a matching path it belongs to a
    // collection whose path hashes to the same folder name.
    if (!header || !ours) {
        outcome =
            failure(file + (header ? ": kept for another collection" : ": not an index of merge bases"));
        return std::nullopt;
    }
    return index;
}

KeptOutcome writeIndex(const std::string& place, const std::string& collection, const Index& index)
{
    // Header and collection come first, then the versions in the history's order, oldest first,
    // then the declined copies.
    std::string text = Record{std::string(kHeader), {{"format", "1"}}}.line();
    text += Record{"collection", {{"path", collection}}}.line();
    for (const Record& version : index.versions)
        text += version.line();
    for (const Record& declined : index.declined)
        text += declined.line();
    return WriteKeptFile(place + platform::PathDelim + std::string(kIndex), text);
}

// A version's file as the index names it: only names the store gives, so an index can never
// lead a read or a removal out of its folder.
bool isVersionFile(std::string_view name)
{
    // Exactly the form HexName plus the extension gives, such as "00000000000000ff.plv": no
    // separator or dot can appear in the 16 digits.
    return name.size() == 16 + kVersionExtension.size() && name.ends_with(kVersionExtension) &&
           std::all_of(name.begin(), name.begin() + 16,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The modified time is left out. A missing or malformed size or hash parses to none and never
// equals the copy's.
bool sameCopy(const Record& declined, const std::string& name, const platform::FileIdentity& copy)
{
    return declined.get("name") == name && number<std::uint64_t>(declined.get("size")) == copy.size &&
           number<std::uint64_t>(declined.get("hash"), 16) == copy.hash;
}

} // namespace

MergeBaseStore::MergeBaseStore(std::string folder) : m_folder(std::move(folder)) {}

std::string MergeBaseStore::DefaultFolder()
{
    const std::string state = platform::StateFolder();
    return state.empty() ? state : state + platform::PathDelim + "merge-bases";
}

std::string MergeBaseStore::PlaceOf(const std::string& collection) const
{
    if (m_folder.empty())
        return {};
    // The folder's name is HexName of the hash of the canonical path.
    return m_folder + platform::PathDelim + HexName(VersionHash(canonicalPath(collection)));
}

KeptOutcome MergeBaseStore::Load(const std::string& collection, MergeBaseHistory& history) const
{
    const std::string place = PlaceOf(collection);
    if (place.empty())
        return failure("no folder to keep merge bases in");
    KeptOutcome outcome;
    // When no index is kept, `outcome` stays ok and is returned as success.
    const auto index = readIndex(place, canonicalPath(collection), outcome);
    if (!index)
        return outcome;
    std::error_code error;
    for (const Record& version : index->versions) {
        const std::string name = version.get("file");
        const auto size = number<std::uint64_t>(version.get("size"));
        const auto hash = number<std::uint64_t>(version.get("hash"), 16);
        const std::string file = place + platform::PathDelim + name;
        std::string reason;
        std::optional<std::string> bytes;
        // Cheap checks come first: the index fields, then the file's kind and size on disk, and
        // only then a read whose length and hash must match too. A read that fails leaves its own
        // reason.
        if (!isVersionFile(name) || !size || !hash)
            reason = place + ": a version the index does not name in full";
        else if (platform::KindOfFile(file) != platform::FileKind::Regular ||
                 fs::file_size(file, error) != *size)
            reason = file + ": missing or of another size than kept";
        else if ((bytes = readWhole(file, reason)) &&
                 (bytes->size() != *size || VersionHash(*bytes) != *hash))
            reason = file + ": damaged";
        // A bad version is skipped and loading goes on; only the last failure's reason is
        // returned.
        if (!reason.empty()) {
            outcome = failure(reason);
            continue;
        }
        // Add drops a version equal to the newest and applies the history's limits.
        history.Add(std::move(*bytes), version.get("loaded") == "1");
    }
    return outcome;
}

namespace {

// The collection's folder in the store, made where missing, and what its index holds.
KeptOutcome openPlace(const MergeBaseStore& store, const std::string& collection, std::string& place,
                      std::string& path, Index& index)
{
    // Shared by Save and Decline: both rewrite the whole index, so each first takes what it holds
    // now.
    place = store.PlaceOf(collection);
    if (place.empty())
        return failure("no folder to keep merge bases in");
    std::error_code error;
    fs::create_directories(place, error);
    if (error)
        return failure(place + ": " + error.message());
    path = canonicalPath(collection);
    // An index that cannot be read, or was another collection's, is written anew.
    KeptOutcome ignored;
    // Reading failures do not stop a save: the index then starts empty.
    index = readIndex(place, path, ignored).value_or(Index{});
    return {};
}

} // namespace

KeptOutcome MergeBaseStore::Save(const std::string& collection, const MergeBaseHistory& history) const
{
    std::string place, path;
    Index index;
    if (KeptOutcome opened = openPlace(*this, collection, place, path, index); !opened)
        return opened;
    // The declined records read from the index are kept; only the versions are replaced.
    index.versions.clear();
    std::error_code error;

    std::set<std::string> files;
    for (const MergeBaseHistory::Version& version : history.Versions()) {
        // The hash kept in the version, taken as the VersionHash of its bytes, names the file and
        // is what Load checks against.
        const std::uint64_t hash = version.hash;
        const std::string name = HexName(hash) + std::string(kVersionExtension);
        const std::string file = place + platform::PathDelim + name;
        // Versions are named by their content: one kept already need not be written again.
        if (platform::KindOfFile(file) != platform::FileKind::Regular ||
            fs::file_size(file, error) != version.bytes.size())
            if (KeptOutcome written = WriteKeptFile(file, version.bytes); !written)
                return written;
        // Every name the new index lists, so the sweep below spares them.
        files.insert(name);
        index.versions.push_back({"version",
                                  {{"file", name},
                                   {"size", std::to_string(version.bytes.size())},
                                   {"hash", HexName(hash)},
                                   {"loaded", version.loaded ? "1" : "0"}}});
    }
    // Removing old files only after this write keeps the previous index from naming files that are
    // gone if a save stops midway.
    if (KeptOutcome written = writeIndex(place, path, index); !written)
        return written;
    // The versions the history no longer holds go once the index no longer names them.
    std::vector<fs::path> unnamed;
    // Names are gathered before any removal so the iteration does not see the folder change; only
    // version-shaped names are touched, so the index stays. Removal errors are not reported.
    for (fs::directory_iterator entry(place, error), end; !error && entry != end; entry.increment(error))
        if (const std::string name = entry->path().filename().string();
            isVersionFile(name) && !files.contains(name))
            unnamed.push_back(entry->path());
    for (const fs::path& file : unnamed)
        fs::remove(file, error);
    return {};
}

bool MergeBaseStore::IsDeclined(const std::string& collection, const std::string& copyName,
                                const platform::FileIdentity& copy) const
{
    const std::string place = PlaceOf(collection);
    KeptOutcome ignored;
    // No store, no index, or an index that cannot be read all count as not declined.
    const auto index = place.empty() ? std::nullopt : readIndex(place, canonicalPath(collection), ignored);
    return index && std::any_of(index->declined.begin(), index->declined.end(),
                                [&](const Record& declined) { return sameCopy(declined, copyName, copy); });
}

KeptOutcome MergeBaseStore::Decline(const std::string& collection, const std::string& copyName,
                                    const platform::FileIdentity& copy) const
{
    std::string place, path;
    Index index;
    if (KeptOutcome opened = openPlace(*this, collection, place, path, index); !opened)
        return opened;
    auto& declined = index.declined;
    // A copy declined again loses its older record, so it moves to the end with its new time
    // rather than appearing twice.
    declined.erase(std::remove_if(declined.begin(), declined.end(),
                                  [&](const Record& r) { return sameCopy(r, copyName, copy); }),
                   declined.end());
    declined.push_back({"declined",
                        {{"name", copyName},
                         {"size", std::to_string(copy.size)},
                         {"hash", HexName(copy.hash)},
                         {"modified", std::to_string(copy.modified)}}});
    // Keeps the newest kDeclinedLimit records; with 65 the first one is erased.
    if (declined.size() > kDeclinedLimit)
        declined.erase(declined.begin(), declined.end() - kDeclinedLimit);
    return writeIndex(place, path, index);
}

std::string HexName(std::uint64_t value)
{
    // Fills the digits from the last, one nibble each, so 255 gives "00000000000000ff".
    std::string text(16, '0');
    for (std::size_t i = text.size(); i-- > 0; value >>= 4)
        text[i] = "0123456789abcdef"[value & 15];
    return text;
}

KeptOutcome WriteKeptFile(const std::string& path, const std::string& bytes)
{
    // Any exception from the temporary file, its write or its commit becomes a failure carrying
    // the exception's text.
    try {
        platform::SaveFile file(path);
        file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.Commit();
    } catch (const std::exception& error) {
        return {false, error.what()};
    }
    return {};
}
