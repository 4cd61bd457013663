/*
 * Reads and writes the REGEDIT4 text of a RegistryHive. `parse` drops a UTF-8 byte order mark,
 * counts the call and hands the text to HiveReader. HiveReader splits it into lines, skips blanks
 * and ';' lines, demands the header first, then sends each [key] line to readSection and each
 * value line to readValue, which joins continued lines and turns the data into a RegistryValue
 * through readData. Any damage is thrown as ParseFailure; `parse` turns it into ERegistryError
 * with the file and line, unless a leftOut list lets the reader note it and go on. Format walks
 * the keys depth first through appendKey and appendValue.
 */
#include "platform/Errors.h"
#include "platform/RegistryHive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>

namespace platform {
namespace {

// Must be the first line that is neither blank nor a ';' comment; Format writes it first.
constexpr std::string_view kHeader = "REGEDIT4";
// regedit breaks long hex data into lines of about this width.
constexpr std::size_t kHexLineWidth = 77;

// One damaged spot of the file: the reader turns it into an error naming the file and line.
struct ParseFailure
{
    // The text that follows "line N: " in the error or in a leftOut entry.
    std::string reason;
};

// Only space and tab are blanks; nextLine has already removed a trailing '\r'.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Returns a view into `s` without copying, so it lives only as long as the text behind `s`.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Either case is accepted; -1 for any other character, which callers turn into a failure.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At most eight digits, so the number always fits 32 bits: "1f" gives (0<<4)|1 = 1, then (1<<4)|15
// = 31. No sign or "0x" prefix is accepted.
std::uint32_t parseHexNumber(std::string_view digits, std::string_view what)
{
    if (digits.empty() || digits.size() > 8)
        throw ParseFailure{"the " + std::string(what) + " needs one to eight hex digits"};
    std::uint32_t number = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            throw ParseFailure{"the " + std::string(what) + " holds a character that is no hex digit"};
        number = (number << 4) | static_cast<std::uint32_t>(d);
    }
    return number;
}

// "DWORD:" and "Hex(" match too; the unsigned char cast keeps bytes above 127 from going negative.
bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ToLowerChar(static_cast<unsigned char>(s[i])) !=
            ToLowerChar(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The place of the first quote or backslash at or after `from`. A plain loop: the standard
// find_first_of asks memchr once for every byte, which dominates reading and writing a large file.
std::size_t findQuoteOrBackslash(std::string_view s, std::size_t from = 0)
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (s[i] == '"' || s[i] == '\\')
            return i;
    return std::string_view::npos;
}

// Reads a quoted text at the start of `s` (which begins with the quote), where a backslash
// escapes a backslash or a quote; leaves `s` behind the closing quote.
std::string readQuoted(std::string_view& s)
{
    // The plain stretches between escapes are taken whole: a large file is mostly such text.
    std::string text;
    // Starts behind the opening quote. For "a\"b" the text "a" is taken, the escaped quote is
    // appended, then "b" up to the closing quote.
    std::size_t i = 1;
    while (true) {
        const std::size_t special = findQuoteOrBackslash(s, i);
        if (special == std::string_view::npos)
            throw ParseFailure{"a quote is not closed"};
        text.append(s.substr(i, special - i));
        if (s[special] == '"') {
            s.remove_prefix(special + 1);
            return text;
        }
        i = special + 1;
        if (i == s.size() || (s[i] != '\\' && s[i] != '"'))
            throw ParseFailure{"a backslash in quotes must be followed by \\ or \""};
        text += s[i++];
    }
}

// An empty list gives no bytes and one trailing comma is dropped; "0, ff" gives the bytes 0x00 and
// 0xff.
std::string readHexBytes(std::string_view list)
{
    std::string bytes;
    list = trim(list);
    if (list.empty())
        return bytes;
    if (list.back() == ',')
        list.remove_suffix(1);
    while (true) {
        const auto comma = list.find(',');
        const std::string_view item = trim(list.substr(0, comma));
        if (item.empty() || item.size() > 2)
            throw ParseFailure{"hex data must be bytes of two hex digits separated by commas"};
        // Two hex digits are at most 255, so the char cast loses nothing.
        bytes += static_cast<char>(parseHexNumber(item, "byte"));
        if (comma == std::string_view::npos)
            return bytes;
        list.remove_prefix(comma + 1);
    }
}

RegistryValue readData(std::string_view data)
{
    if (data.empty())
        throw ParseFailure{"the value has no data"};
    if (data.front() == '"') {
        std::string text = readQuoted(data);
        if (!trim(data).empty())
            throw ParseFailure{"text follows the closing quote"};
        // A quoted text is stored with a terminating zero: "ab" becomes a, b, 0, the form
        // fitsQuotedForm expects on writing.
        text += '\0';
        return {RegistryType::String, std::move(text)};
    }
    if (data == "-")
        throw ParseFailure{"a registry file holds values, not deletions"};
    if (startsWithNoCase(data, "dword:")) {
        const std::uint32_t number = parseHexNumber(trim(data.substr(6)), "number");
        std::string bytes(4, '\0');
        // Little-endian: 0x12345678 is stored as 78 56 34 12; appendValue reverses this.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return {RegistryType::DWord, std::move(bytes)};
    }
    if (startsWithNoCase(data, "hex:"))
        return {RegistryType::Binary, readHexBytes(data.substr(4))};
    if (startsWithNoCase(data, "hex(")) {
        // The type number lies between "hex(" and "):": "hex(7):00" gives type 7 and one zero
        // byte. Any number of up to eight hex digits becomes the type.
        const auto close = data.find("):");
        if (close == std::string_view::npos)
            throw ParseFailure{"hex( must be followed by a type number and \"):\""};
        const auto type = static_cast<RegistryType>(parseHexNumber(data.substr(4, close - 4), "type number"));
        return {type, readHexBytes(data.substr(close + 2))};
    }
    throw ParseFailure{"the value's data is neither a quoted text, dword: nor hex:"};
}

// Keeps the read position, the current line and the current key: a [key] line sets m_key, and the
// value lines after it write into that key.
class HiveReader
{
public:
    // With `leftOut`, a line that cannot be read (and the values of a key that cannot) is
    // passed over and described there; without, it ends the reading.
    HiveReader(RegistryHive& hive, std::string_view text, std::vector<std::string>* leftOut = nullptr)
        : m_hive(hive), m_text(text), m_leftOut(leftOut)
    {
    }

    // Reads every line; on failure, `Line()` is the line at fault. A text that does not begin
    // with the header is no registry file at all and always fails.
    void Read()
    {
        bool sawHeader = false;
        while (nextLine()) {
            const std::string_view line = trim(m_line);
            // Blank and comment lines are passed over even before the header.
            if (line.empty() || line.front() == ';')
                continue;
            if (!sawHeader) {
                if (line != kHeader)
                    throw ParseFailure{"the file does not begin with REGEDIT4"};
                sawHeader = true;
                continue;
            }
            // Saved because readValue may move m_lineNumber on through continued lines, so a
            // leftOut entry names the line where the value began. Without leftOut, Line() is the
            // line reached.
            const std::size_t lineNumber = m_lineNumber;
            try {
                readLine(line);
            } catch (const ParseFailure& failure) {
                if (!m_leftOut)
                    throw;
                // A failed [key] line marks its key left out, so each of its values is refused and
                // noted until the next [key] line, rather than being written into an earlier key.
                if (line.front() == '[')
                    m_keyLeftOut = true;
                m_leftOut->push_back("line " + std::to_string(lineNumber) + ": " + failure.reason);
            }
        }
    }

    std::size_t Line() const { return m_lineNumber; }

private:
    void readLine(std::string_view line)
    {
        if (line.front() == '[') {
            // Cleared first, so a section that fails to read leaves no current key.
            m_key = nullptr;
            m_keyLeftOut = false;
            readSection(line);
        } else if (line.front() == '"' || line.front() == '@') {
            if (m_keyLeftOut)
                throw ParseFailure{"the value belongs to a key that was left out"};
            readValue(line);
        } else {
            throw ParseFailure{"the line is neither a [key] nor a value"};
        }
    }

    // A text ending in '\n' yields no extra empty line, and a last line without '\n' is still
    // read; "\r\n" ends read like "\n".
    bool nextLine()
    {
        if (m_position >= m_text.size())
            return false;
        const auto end = m_text.find('\n', m_position);
        m_line = m_text.substr(m_position,
                               end == std::string_view::npos ? std::string_view::npos : end - m_position);
        m_position = end == std::string_view::npos ? m_text.size() : end + 1;
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.remove_suffix(1);
        ++m_lineNumber;
        return true;
    }

    void readSection(std::string_view line)
    {
        if (line.back() != ']')
            throw ParseFailure{"a key name must end with ]"};
        std::string_view path = line.substr(1, line.size() - 2);
        if (!path.empty() && path.front() == '-')
            throw ParseFailure{"a registry file holds keys, not deletions"};
        const std::string_view root = RegistryRootName(m_hive.Root());
        // The first component must name the hive's root: with root name R, "[R\A\B]" leaves "A\B"
        // for CreateKey, and "[R]" selects the root key itself.
        const std::string_view named = path.substr(0, path.find('\\'));
        if (!AnsiSameText(named, root))
            throw ParseFailure{"the key does not belong to " + std::string(root)};
        path.remove_prefix(named.size());
        if (!path.empty())
            path.remove_prefix(1);
        if (path.empty()) {
            m_key = &m_hive.RootKey();
            return;
        }
        // CreateKey also makes the keys above a missing one, and gives null for a path it cannot
        // take.
        m_key = m_hive.CreateKey(path);
        if (!m_key)
            throw ParseFailure{"the key name is empty, too long or too deep"};
    }

    void readValue(std::string_view line)
    {
        if (!m_key)
            throw ParseFailure{"a value stands before the first [key]"};
        // An empty name stands for '@', the default value, which appendValue writes back as '@'.
        std::string name;
        if (line.front() == '@')
            line.remove_prefix(1);
        else
            name = readQuoted(line);
        line = trim(line);
        if (line.empty() || line.front() != '=')
            throw ParseFailure{"the value's name must be followed by ="};
        std::string data(trim(line.substr(1)));
        // Remembered so that a refused name is reported on the value's first line, not its last
        // continued one.
        const std::size_t firstLine = m_lineNumber;
        // Hex data goes on over the following lines as long as a line ends in a backslash.
        while (!data.empty() && data.front() != '"' && data.back() == '\\') {
            data.pop_back();
            if (!nextLine())
                throw ParseFailure{"the file ends inside a value continued with \\"};
            data += trim(m_line);
        }
        const RegistryValue value = readData(data);
        if (!m_key->SetValue(name, value)) {
            m_lineNumber = firstLine;
            throw ParseFailure{"the value's name holds a line break"};
        }
    }

    RegistryHive& m_hive;
    std::string_view m_text;
    std::string_view m_line;
    std::size_t m_position = 0;
    std::size_t m_lineNumber = 0;
    RegistryHive::Key* m_key = nullptr;
    std::vector<std::string>* m_leftOut;
    bool m_keyLeftOut = false;
};

// The inverse of readQuoted: a backslash goes before each quote and backslash.
void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    while (!text.empty()) {
        const std::size_t special = findQuoteOrBackslash(text);
        out.append(text.substr(0, special));
        if (special == std::string_view::npos)
            break;
        out += '\\';
        out += text[special];
        text.remove_prefix(special + 1);
    }
    out += '"';
}

// A text that the quoted form carries unchanged: one terminating zero and no line break.
bool fitsQuotedForm(const RegistryValue& value)
{
    const std::string& data = value.data;
    // The reader adds a zero to every quoted text, so data without a final zero, or with a zero or
    // line break inside, would not come back the same; it is written in hex instead.
    return value.type == RegistryType::String && !data.empty() && data.back() == '\0' &&
           std::none_of(data.begin(), data.end() - 1,
                        [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
}

// `lineStart` is where the current output line begins. After a comma, once that line is over 77
// characters, a backslash, a newline and a two-space indent follow. The new start points at the
// indent, so the indent counts toward the next line's width.
void appendHex(std::string& out, std::string_view data, std::size_t lineStart)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
        // No comma after the last byte.
        if (i + 1 == data.size())
            break;
        out += ',';
        if (out.size() - lineStart > kHexLineWidth) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

void appendValue(std::string& out, const std::string& name, const RegistryValue& value)
{
    // Taken before the name, so the first line's width includes the name and the type prefix.
    const std::size_t lineStart = out.size();
    if (name.empty())
        out += '@';
    else
        appendQuoted(out, name);
    out += '=';
    if (fitsQuotedForm(value)) {
        appendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == RegistryType::DWord && value.data.size() == 4) {
        std::uint32_t number = 0;
        // Bytes 78 56 34 12 give 0x12345678, written as "dword:12345678", always eight digits.
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", number);
        out += "dword:";
        out += digits;
    } else {
        if (value.type == RegistryType::Binary) {
            out += "hex:";
        } else {
            char type[16];
            // For example, type 7 is written as "hex(7):".
            std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
            out += type;
        }
        appendHex(out, value.data, lineStart);
    }
    out += '\n';
}

// Writes the key's [path] line and its values, then a blank line, then each subkey in SubKeys
// order with "\name" added to the path. The root's section is left out when it has no values;
// every other key is written, so an empty key survives.
void appendKey(std::string& out, const RegistryHive::Key& key, const std::string& path, bool isRoot)
{
    const auto values = key.Values();
    if (!isRoot || !values.empty()) {
        out += '[' + path + "]\n";
        for (const auto& [name, value] : values)
            appendValue(out, name, *value);
        out += '\n';
    }
    for (const RegistryHive::Key* subKey : key.SubKeys())
        appendKey(out, *subKey, path + '\\' + subKey->Name(), false);
}

// Counts calls of parse, failed ones included.
std::uint64_t parseCount = 0;

} // namespace

std::uint64_t RegistryHive::Parses()
{
    return parseCount;
}

RegistryHive RegistryHive::Parse(std::string_view text, RegistryRoot root, const std::string& fileName)
{
    return parse(text, root, fileName, nullptr);
}

RegistryHive RegistryHive::ParseKeepingWhatReads(std::string_view text, RegistryRoot root,
                                                 const std::string& fileName,
                                                 std::vector<std::string>& leftOut)
{
    return parse(text, root, fileName, &leftOut);
}

RegistryHive RegistryHive::parse(std::string_view text, RegistryRoot root, const std::string& fileName,
                                 std::vector<std::string>* leftOut)
{
    // Counted before reading, so a text that fails still counts.
    ++parseCount;
    // Many editors save UTF-8 text with a byte order mark in front.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    RegistryHive hive(root);
    HiveReader reader(hive, text, leftOut);
    try {
        // On failure, Line() is the line the reader had reached.
        reader.Read();
    } catch (const ParseFailure& failure) {
        throw ERegistryError("Cannot read the registry file " + fileName + ", line " +
                             std::to_string(reader.Line()) + ": " + failure.reason);
    }
    return hive;
}

std::string RegistryHive::Format() const
{
    // The header and a blank line, then the root's section and those below it.
    std::string out(kHeader);
    out += "\n\n";
    appendKey(out, m_rootKey, std::string(RegistryRootName(m_root)), true);
    return out;
}

} // namespace platform
