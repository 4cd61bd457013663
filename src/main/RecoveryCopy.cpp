/*
 * Names the files that hold recovery copies of unsaved collections and reads and writes the record
 * of their base. RecoveryFileName places a copy beside its collection, and
 * DataFolderRecoveryFileName places it in a separate data folder. Either name then gives the base
 * file's name, whose one-line text FormatRecoveryBase writes and ParseRecoveryBase reads back.
 * FileTimeText and FreeNumberedFileName serve showing a copy and saving it under a new name.
 */
#include "main/RecoveryCopy.h"

#include "controls/QtText.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QFileInfo>

#include <cinttypes>
#include <cstdio>
#include <filesystem>

namespace {

// Only a ".plv" ending is cut, in any case since it is compared upper-cased, and only from a name
// longer than the ending, so ".plv" alone stays as it is.
std::string withoutCollectionExtension(std::string name)
{
    if (name.size() > 4 && platform::AnsiUpperCase(name.substr(name.size() - 4)) == ".PLV")
        name.erase(name.size() - 4);
    return name;
}

// XORs in each byte and multiplies by a fixed constant, so the value depends only on the bytes.
// One full name therefore always gives the same copy name.
std::uint64_t nameHash(const std::string& text)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

std::string RecoveryFileName(const std::string& collection, const std::string& untitledFolder)
{
    // Empty when there is neither a collection nor a folder for untitled copies.
    if (collection.empty())
        return untitledFolder.empty()
                   ? std::string()
                   : (std::filesystem::path(untitledFolder) / "Untitled.unsaved.plv").string();
    std::filesystem::path path(collection);
    // "links.PLV" and "links" both give "links.unsaved.plv".
    const std::string name = withoutCollectionExtension(path.filename().string());
    return (path.parent_path() / (name + ".unsaved.plv")).string();
}

std::string DataFolderRecoveryFileName(const std::string& collection, const std::string& dataFolder)
{
    if (collection.empty() || dataFolder.empty())
        return {};
    // The path is normalized first, so "a/./b.plv" and "a/b.plv" share one copy.
    const std::string full = std::filesystem::path(collection).lexically_normal().string();
    std::string name;
    // "%" is escaped as well as the separators, so a name that already holds "%2F" gives "%252F"
    // and cannot match the escape of a real "/". This keeps different full names apart.
    for (const char c : withoutCollectionExtension(full)) {
        if (c == '%')
            name += "%25";
        else if (c == '/' || c == '\\')
            name += c == '/' ? "%2F" : "%5C";
        else
            name += c;
    }
    name += ".unsaved.plv";
    // Most file systems take names of at most 255 bytes; the copy's base file adds five.
    constexpr std::size_t kLongestName = 240;
    // A long full name falls back to its own name, a dot, 16 hex digits of the hash and
    // ".unsaved.plv".
    if (name.size() > kLongestName) {
        char hash[24];
        // Padded to exactly 16 lowercase hex digits, which fit the 24-byte buffer with the
        // terminator.
        std::snprintf(hash, sizeof hash, "%016" PRIx64, nameHash(full));
        std::string own = withoutCollectionExtension(std::filesystem::path(full).filename().string());
        // Cut to 180 bytes so that even the longest fallback, 180 + 1 + 16 + 12 = 209 bytes, stays
        // under kLongestName.
        if (own.size() > 180)
            own.resize(180);
        name = own + "." + hash + ".unsaved.plv";
    }
    return (std::filesystem::path(dataFolder) / name).string();
}

std::string RecoveryBaseFileName(const std::string& recovery)
{
    return recovery + ".base";
}

// One line holding size, modification time and hash separated by spaces, or "none" when the
// collection had no file.
std::string FormatRecoveryBase(const std::optional<platform::FileIdentity>& base)
{
    if (!base)
        return "none\n";
    char text[96];
    std::snprintf(text, sizeof text, "%" PRIu64 " %" PRId64 " %" PRIu64 "\n", base->size, base->modified,
                  base->hash);
    return text;
}

// The outer optional is empty when the text cannot be read; for "none" it holds an empty inner
// optional.
std::optional<std::optional<platform::FileIdentity>> ParseRecoveryBase(const std::string& text)
{
    if (text == "none\n")
        return std::optional<platform::FileIdentity>();
    platform::FileIdentity base;
    char end = 0;
    // The %c after the three numbers must read exactly a newline, so text that stops after the
    // hash, or has a space before its newline, is refused. Anything after the newline is not
    // looked at.
    if (std::sscanf(text.c_str(), "%" SCNu64 " %" SCNd64 " %" SCNu64 "%c", &base.size, &base.modified,
                    &base.hash, &end) != 4 ||
        end != '\n')
        return std::nullopt;
    return std::optional<platform::FileIdentity>(base);
}

std::string FileTimeText(const std::string& path)
{
    const QFileInfo file(toQString(path));
    // "?" stands for a file that no longer exists.
    if (!file.exists())
        return "?";
    // lastModified gives local time, so the text is the local time of the change.
    return fromQString(file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// Counts up from 2 and returns the first name under which nothing exists. symlink_status does not
// follow links, so a dangling link counts as taken, while a status that cannot be read counts as
// free. "links.plv" gives "links (2).plv" when that is free, else "links (3).plv"; a path without
// an extension gets none.
std::string FreeNumberedFileName(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string stem = file.stem().string();
    const std::string extension = file.extension().string();
    for (int number = 2;; ++number) {
        const std::filesystem::path candidate =
            file.parent_path() / (stem + " (" + std::to_string(number) + ")" + extension);
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)))
            return candidate.string();
    }
}
