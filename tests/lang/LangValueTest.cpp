/*
 * Tests LangValue, which returns the text stored under a key in a language file, and
 * LanguageTable, which reads a file once for a set of keys. The case table pins the line format:
 * only the first line starting with exactly "Key=" counts, its text is everything after "="
 * without its first and last character, and an absent key gives "NotFound". Further cases cover
 * line ends, a leading byte order mark and Ctrl-Z. The single tests cover read-block edges, very
 * long lines, open and read errors, non-regular files, and a changed file being re-read at the
 * next lookup.
 */
#include "lang/LangValue.h"
#include "platform/Errors.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// One lookup case: "what" names it in test output, "file" is the file's content (not a path),
// "key" is the key to look up, and "expected" is the text LangValue must give.
struct LangCase
{
    const char* what;
    std::string file;
    std::string key;
    std::string expected;
};

// gtest prints parameters with this, so a failure shows the case's description instead of its raw
// bytes.
void PrintTo(const LangCase& c, std::ostream* out)
{
    *out << c.what;
}

class LangValueTable : public testing::TestWithParam<LangCase>
{
};

// Writes the content to a new file in a fresh temporary folder on each call, so no case sees
// another's file.
std::string lookUp(const std::string& content, const std::string& key)
{
    TempDir dir;
    const std::string file = dir.file("Test.lng");
    WriteFile(file, content);
    return LangValue(file, key);
}

// A 500-character value, checked to come back whole.
const std::string kLong(500, 'w');

} // namespace

TEST_P(LangValueTable, GivesTheTextOfTheFirstEntry)
{
    const LangCase& c = GetParam();
    EXPECT_EQ(lookUp(c.file, c.key), c.expected);
}

// The table read in one pass for many keys gives each the text LangValue gives it; a key not
// asked for when it was read is looked up in the file.
TEST_P(LangValueTable, TheTableReadInOnePassGivesTheSame)
{
    const LangCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.file("Test.lng");
    WriteFile(file, c.file);
    // Looks up the case's key together with keys that appear in other cases, plus "X". "A" or "X"
    // may also be the case's key, so the list can hold a key twice.
    const std::vector<std::string_view> keys = {"A", c.key, "MFile", "MFileNew", "Cancel", "X"};
    const LanguageTable table(file, keys);
    EXPECT_EQ(table.Value(c.key), c.expected);
    for (const std::string_view key : keys)
        EXPECT_EQ(table.Value(key), LangValue(file, key)) << key;
    // This table was read for "Other" only, yet must still give the case's key, by looking it up
    // in the file.
    const LanguageTable withoutIt(file, {"Other"});
    EXPECT_EQ(withoutIt.Value(c.key), c.expected);
}

// Parameter names come from the case index, because the descriptions hold blanks and punctuation
// that test names may not contain. Among the cases, "three characters" shows the trimming: "abc"
// after "=" loses "a" and "c" and gives "b". "blank behind =" turns ` "z"` into `"z`.
INSTANTIATE_TEST_SUITE_P(
    Table, LangValueTable,
    testing::Values(
        LangCase{"empty file", "", "Apply", "NotFound"},
        LangCase{"last line without line end", "X=\"1\"\r\nApply=\"Apply\"", "Apply", "Apply"},
        LangCase{"first of two entries", "A=\"1\"\r\nA=\"2\"\r\n", "A", "1"},
        LangCase{"other case, blank before key or =", "cancel=\"x\"\r\n Cancel=\"y\"\r\nCancel =\"z\"\r\n",
                 "Cancel", "NotFound"},
        LangCase{"blank behind =", "Cancel= \"z\"\r\n", "Cancel", "\"z"},
        LangCase{"shorter key", "MFileNew=\"New\"\r\nMFile=\"File\"\r\n", "MFile", "File"},
        LangCase{"longer key", "MFile=\"File\"\r\nMFileNew=\"New\"\r\n", "MFileNew", "New"},
        LangCase{"prefix of a longer key only", "MFileNew=\"New\"\r\n", "MFile", "NotFound"},
        LangCase{"nothing behind =", "K=\r\n", "K", ""}, LangCase{"one character", "K=\"\r\n", "K", ""},
        LangCase{"two characters", "K=\"\"\r\n", "K", ""},
        LangCase{"three characters", "K=abc\r\n", "K", "b"},
        LangCase{"delimiters are not looked at", "K=<a=b \"c\">", "K", "a=b \"c\""},
        LangCase{"blanks inside kept", "K=\" a \"\r\n", "K", " a "},
        LangCase{"long line", "K=\"" + kLong + "\"\r\n", "K", kLong},
        LangCase{"bytes unchanged", "Language=\"\xd0\xf3\xf1\xf1\xea\xe8\xe9\"\r\n", "Language",
                 "\xd0\xf3\xf1\xf1\xea\xe8\xe9"},
        LangCase{"comments and sections ignored", "; K=\"no\"\r\n[K]\r\n\r\nK=\"yes\"\r\n", "K", "yes"},
        LangCase{"carriage returns alone", "A=\"1\"\rB=\"2\"\r", "B", "2"},
        LangCase{"line feeds alone: first line", "A=\"1\"\nB=\"2\"\n", "A", "1"},
        LangCase{"line feeds alone: later lines", "A=\"1\"\nB=\"2\"\n", "B", "2"},
        LangCase{"mixed line ends", "A=\"1\"\rB=\"2\"\nC=\"3\"\r\nD=\"4\"", "D", "4"},
        LangCase{"blank line of a lone line feed", "A=\"1\"\r\n\nB=\"2\"\r\n", "B", "2"},
        LangCase{"line feed ends the text", "A=\"1\n2\"\r\n", "A", ""},
        LangCase{"byte order mark before the first key", "\xEF\xBB\xBFLanguage=\"English\"\r\n", "Language",
                 "English"},
        LangCase{"byte order mark alone", "\xEF\xBB\xBF", "Language", "NotFound"},
        LangCase{"byte order mark only at the start",
                 "A=\"1\"\r\n\xEF\xBB\xBF"
                 "B=\"2\"\r\n",
                 "B", "NotFound"},
        LangCase{"part of a mark is text",
                 "\xEF\xBB"
                 "A=\"1\"",
                 "A", "NotFound"},
        LangCase{"Ctrl-Z hides what follows",
                 "A=\"1\"\r\n\x1a"
                 "B=\"2\"\r\n",
                 "B", "NotFound"},
        LangCase{"Ctrl-Z ends the line", "A=\"12\x1a\"\r\n", "A", "1"},
        LangCase{"Ctrl-Z after a carriage return", "A=\"1\"\r\x1a\nB=\"2\"", "B", "NotFound"},
        LangCase{"entries behind Ctrl-Z do not count", "B=\"1\"\x1a\r\nB=\"2\"", "B", "1"}),
    [](const testing::TestParamInfo<LangCase>& info) { return "case" + std::to_string(info.index); });

TEST(LangValue, LineEndsAndKeysAcrossReadBlocks)
{
    // The reader takes the file in blocks of 64 KiB: line ends and keys that straddle two blocks.
    const std::string padding(65535, 'x');
    // 65535 x's put "\r" at offset 65535, the last byte of the first block, and "\n" at 65536, the
    // first byte of the next.
    EXPECT_EQ(lookUp(padding + "\r\nKey=\"v\"\r\n", "Key"), "v");
    // Two bytes shorter: the line end ends at offset 65534, so "Key" starts at 65535 and is split
    // across the two blocks.
    EXPECT_EQ(lookUp(padding.substr(2) + "\r\nKey=\"v\"\r\n", "Key"), "v");
    // The "\r\n" fills offsets 65534 and 65535, and the lone "\n" of a blank line starts the
    // second block.
    EXPECT_EQ(lookUp(padding.substr(1) + "\r\n\nKey=\"v\"\r\n", "Key"), "v");
    // A lone line feed as the last byte of the first block.
    EXPECT_EQ(lookUp(padding + "\nKey=\"v\"\n", "Key"), "v");
}

TEST(LangValue, SeveralMegabytesWithoutLineEnds)
{
    // 6 MiB with no line end: a key absent from such a file gives "NotFound". A value that long
    // must come back whole, so the test allows no length limit on a line.
    const std::string endless(6 * 1024 * 1024, 'y');
    EXPECT_EQ(lookUp(endless, "Apply"), "NotFound");
    EXPECT_EQ(lookUp("Apply=\"" + endless + "\"", "Apply"), endless);
}

// The message must match exactly: "Cannot <step> file <path>: <reason>". For a missing file the
// step is "open". For a folder, FolderAsFile supplies the step and the reason.
TEST(LangValue, FileThatCannotBeOpenedOrReadIsAnIoErrorWithTheReason)
{
    TempDir dir;
    const auto folder = testing_support::FolderAsFile();
    const struct
    {
        std::string file;
        std::string message;
    } cases[] = {
        {dir.file("Missing.lng"),
         "Cannot open file " + dir.file("Missing.lng") + ": " + testing_support::MissingFileReason()},
        {dir.path().string(),
         "Cannot " + folder.step + " file " + dir.path().string() + ": " + folder.reason},
    };
    for (const auto& c : cases) {
        try {
            LangValue(c.file, "Apply");
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const EInOutError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(LangValue, OnlyARegularFileIsRead)
{
    // A stored language may name anything; a device would be read for ever.
    for (const std::string device : {"/dev/zero", "/dev/null"}) {
        // A device this system lacks is skipped, not failed.
        if (!std::filesystem::exists(device))
            continue;
        try {
            LangValue(device, "Language");
            ADD_FAILURE() << "no error for " << device;
        } catch (const EInOutError& error) {
            // A non-regular file is refused before any read, so /dev/zero cannot keep the lookup
            // reading.
            EXPECT_EQ(std::string(error.what()), "Cannot read file " + device + ": it is not a regular file");
        }
    }
}

// The second write must show at the next call, so LangValue keeps no copy of the file between
// calls.
TEST(LangValue, AnEditTakesEffectAtTheNextLookup)
{
    TempDir dir;
    const std::string file = dir.file("English.lng");
    WriteFile(file, "Apply=\"Apply\"\r\n");
    EXPECT_EQ(LangValue(file, "Apply"), "Apply");
    WriteFile(file, "Apply=\"Use\"\r\n");
    EXPECT_EQ(LangValue(file, "Apply"), "Use");
}
