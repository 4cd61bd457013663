#include "lang/LangValue.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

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

} // namespace

std::string LangValue(std::istream& in, std::string_view key, const std::string& fileName)
{
    // Only a line that begins with "key=" is kept; every other line is passed over byte by byte,
    // so a file of one endless line costs no memory unless it is the entry itself.
    enum class State { Matching, Skipping, Collecting };
    std::string prefix(key);
    prefix += '=';
    State state = State::Matching;
    std::size_t matched = 0;
    bool afterCarriageReturn = false;
    bool firstBlock = true;
    std::string collected;
    char buffer[kChunk];
    while (true) {
        errno = 0;
        in.read(buffer, kChunk);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad())
            throw EInOutError("Cannot read file " + fileName + ": " + systemReason());
        std::size_t i = 0;
        // A byte order mark in front, as editors write UTF-8, is no part of the first line.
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
            if (c == kEndOfData)
                return state == State::Collecting ? entryText(collected) : "NotFound";
            // Files written on Windows end lines in CR LF, older ones in CR, files written on
            // Linux in LF: each ends a line.
            if (c == kCarriageReturn || c == kLineFeed) {
                if (state == State::Collecting)
                    return entryText(collected);
                state = State::Matching;
                matched = 0;
                afterCarriageReturn = c == kCarriageReturn;
                continue;
            }
            if (state == State::Collecting) {
                collected += c;
            } else if (state == State::Matching) {
                if (c != prefix[matched])
                    state = State::Skipping;
                else if (++matched == prefix.size())
                    state = State::Collecting;
            }
        }
        if (got < kChunk)
            return state == State::Collecting ? entryText(collected) : "NotFound";
    }
}

std::string LangValue(const std::string& fileName, std::string_view key)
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
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open())
        throw EInOutError("Cannot open file " + fileName + ": " + systemReason());
    return LangValue(in, key, fileName);
}
