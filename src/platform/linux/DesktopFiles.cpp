/*
 * Reads, writes and removes small text files, and edits the [Default Applications] group of a
 * mimeapps.list. SetDefaultApplication reads the file with ReadTextFile and splits it into lines.
 * It drops the lines it owns and, when making a default, adds its own line. It then writes the
 * result back through WriteFileIfChanged, which replaces the file through SaveFile only when its
 * text differs.
 */
#include "platform/linux/DesktopFiles.h"

#include "platform/Errors.h"
#include "platform/SaveFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::desktop {
namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Whether entryId is one of the semicolon-separated items of a value, each compared after
// trimming; for "a.desktop; b.desktop" and "b.desktop" the second item matches.
bool namesEntry(std::string_view list, std::string_view entryId)
{
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        if (trimmed(list.substr(0, end)) == entryId)
            return true;
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return false;
}

} // namespace

bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    // An empty path is refused; only a stream error fails the read, so an empty file gives true
    // with empty text.
    if (path.empty() || !in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::optional<bool> WriteFileIfChanged(const std::string& path, const std::string& text, unsigned mode)
{
    // Only absolute paths are written; a relative one gives nothing.
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    std::string present;
    const bool existed = ReadTextFile(path, present);
    if (existed && present == text)
        return false;
    std::error_code error;
    // An error making the folder is not reported here; it is left for the save below to meet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    try {
        SaveFile save(path);
        save.Stream() << text;
        save.Commit();
    } catch (const EFileError&) {
        return std::nullopt;
    }
    // Only a newly made file gets the mode; an existing one keeps its permissions.
    if (!existed)
        ::chmod(path.c_str(), mode);
    return true;
}

bool RemoveFile(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool SetDefaultApplication(const std::string& file, std::string_view type, std::string_view entryId,
                           bool makeDefault)
{
    std::string text;
    // A file that cannot be read, with nothing to take away, counts as done; when making a default
    // it is treated as empty and created.
    if (!ReadTextFile(file, text) && !makeDefault)
        return true;
    std::vector<std::string> lines;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    constexpr std::string_view header = "[Default Applications]";
    std::optional<std::size_t> group;
    bool inGroup = false;
    for (std::size_t i = 0; i < lines.size();) {
        const std::string_view line = trimmed(lines[i]);
        if (!line.empty() && line.front() == '[') {
            // Only the first such header is remembered as the place to insert; a repeated group is
            // still searched for lines to drop.
            inGroup = line == header;
            if (inGroup && !group)
                group = i;
            ++i;
            continue;
        }
        const std::size_t equals = line.find('=');
        // When making a default, every line for the type goes, whatever it names; when taking one
        // away, only lines naming the entry.
        const bool ours = inGroup && equals != std::string_view::npos &&
                          trimmed(line.substr(0, equals)) == type &&
                          (makeDefault || namesEntry(line.substr(equals + 1), entryId));
        // An erased line is not stepped over, so i moves on only past a kept line.
        if (ours)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (makeDefault) {
        const std::string line = std::string(type) + "=" + std::string(entryId) + ";";
        if (group) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*group + 1), line);
        } else {
            if (!lines.empty() && !trimmed(lines.back()).empty())
                lines.emplace_back();
            lines.emplace_back(header);
            lines.push_back(line);
        }
    }
    std::string changed;
    for (const std::string& line : lines)
        changed += line + '\n';
    // Rejoining ends every line with a line feed, so "a" becomes "a\n" and is written again.
    return changed == text || WriteFileIfChanged(file, changed).has_value();
}

} // namespace platform::desktop
