#include "lang/LangValue.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfData = '\x1A';
constexpr std::size_t kChunk = 65536;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The entry's text from what follows "key=": the opening and the closing delimiter are dropped
// without being looked at, so a line too short to hold both gives the empty text.
std::string entryText(const std::string& afterEquals)
{
    return afterEquals.size() < 2 ? std::string() : afterEquals.substr(1, afterEquals.size() - 2);
}

std::string systemReason()
{
    return errno != 0 ? platform::LastSystemError() : std::string("the data could not be read");
}

// Reads the file's lines "key=text" as every reader of language files does: a line's key is
// what comes before its first "=", lines end at CR, LF or CR LF, a byte order mark in front is
// skipped, and a Ctrl-Z byte ends the data. Only the text of a line whose key `wants` (no longer
// than `longest`) is kept and handed to `take`, which tells whether to stop; every other line is
// passed over byte by byte, so a file of one endless line costs no memory unless it is an entry
// asked for.
void scanEntries(std::istream& in, const std::string& fileName, std::size_t longest,
                 const std::function<bool(const std::string&)>& wants,
                 const std::function<bool(const std::string&, std::string)>& take)
{
    enum class State { Key, Skipping, Collecting };
    State state = State::Key;
    std::string key;
    std::string collected;
    bool afterCarriageReturn = false;
    bool firstBlock = true;
    // True when the reading is to stop.
    const auto endLine = [&] {
        const bool stop = state == State::Collecting && take(key, entryText(collected));
        state = State::Key;
        key.clear();
        return stop;
    };
    char buffer[kChunk];
    while (true) {
        errno = 0;
        in.read(buffer, kChunk);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            throw EInOutError("Cannot read file " + fileName + ": " + systemReason());
        std::size_t i = 0;
        if (firstBlock && std::string_view(buffer, got).starts_with(kByteOrderMark))
            i = kByteOrderMark.size();
        firstBlock = false;
        for (; i < got; ++i) {
            const char c = buffer[i];
            if (afterCarriageReturn) {
                afterCarriageReturn = false;
                if (c == kLineFeed)
                    continue;
            }
            if (c == kEndOfData) {
                endLine();
                return;
            }
            if (c == kCarriageReturn || c == kLineFeed) {
                if (endLine())
                    return;
                afterCarriageReturn = c == kCarriageReturn;
                continue;
            }
            if (state == State::Collecting) {
                collected += c;
            } else if (state == State::Key) {
                if (c == '=') {
                    state = wants(key) ? State::Collecting : State::Skipping;
                    collected.clear();
                } else if (key.size() == longest) {
                    state = State::Skipping;
                } else {
                    key += c;
                }
            }
        }
        if (got < kChunk) {
            endLine();
            return;
        }
    }
}

} // namespace

std::string LangValue(std::istream& in, std::string_view key, const std::string& fileName)
{
    std::string result = "NotFound";
    scanEntries(
        in, fileName, key.size(), [key](const std::string& found) { return found == key; },
        [&result](const std::string&, std::string text) {
            result = std::move(text);
            return true;
        });
    return result;
}

namespace {

void openLanguageFile(const std::string& fileName, std::ifstream& in)
{
    // Only a regular file is read: a folder has no text, and a device or a pipe (a stored
    // language naming /dev/zero) would never end or never answer.
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (std::filesystem::is_directory(status))
        throw EInOutError("Cannot read file " + fileName + ": " + std::strerror(EISDIR));
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw EInOutError("Cannot read file " + fileName + ": it is not a regular file");
    errno = 0;
    in.open(fileName, std::ios::binary);
    if (!in.is_open())
        throw EInOutError("Cannot open file " + fileName + ": " + systemReason());
}

} // namespace

std::string LangValue(const std::string& fileName, std::string_view key)
{
    std::ifstream in;
    openLanguageFile(fileName, in);
    return LangValue(in, key, fileName);
}

LanguageTable::LanguageTable(const std::string& fileName, const std::vector<std::string_view>& keys)
    : m_fileName(fileName), m_keys(keys.begin(), keys.end())
{
    std::ifstream in;
    openLanguageFile(fileName, in);
    std::size_t longest = 0;
    for (const std::string_view key : keys)
        longest = std::max(longest, key.size());
    scanEntries(
        in, fileName, longest,
        [this](const std::string& key) { return m_keys.contains(key) && !m_texts.contains(key); },
        [this](const std::string& key, std::string text) {
            m_texts.emplace(key, std::move(text));
            return false;
        });
}

std::string LanguageTable::Value(std::string_view key) const
{
    if (const auto found = m_texts.find(key); found != m_texts.end())
        return found->second;
    if (m_keys.contains(key))
        return "NotFound";
    return LangValue(m_fileName, key);
}
