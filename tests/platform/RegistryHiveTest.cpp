/*
 * Tests for RegistryHive, an in-memory tree of registry keys and values read from and written as
 * REGEDIT4 text. Parse reads text for one root and throws ERegistryError naming the file, the line
 * and the fault. ParseKeepingWhatReads instead lists the damaged lines and keeps the rest. Keys
 * are found and created by backslash paths whose names ignore case, values keep the order they
 * were set in, Format writes the tree back, and Copy makes a separate tree. The tests round-trip
 * text, check limits on key paths, and run a table of damaged inputs and a folder of damaged
 * files.
 */
#include "platform/RegistryHive.h"
#include "platform/Errors.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

using platform::RegistryHive;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;
using testing_support::UserText;

namespace {

// Every test parses for the current user's root under the name "test.reg", which the expected
// error texts quote.
RegistryHive parse(std::string_view text, RegistryRoot root = RegistryRoot::CurrentUser)
{
    return RegistryHive::Parse(text, root, "test.reg");
}

// Returns null when either the key or the value is missing, so absence takes one check; present
// values are dereferenced directly by the callers.
const RegistryValue* valueAt(RegistryHive& hive, std::string_view key, std::string_view name)
{
    RegistryHive::Key* found = hive.FindKey(key);
    return found ? found->FindValue(name) : nullptr;
}

} // namespace

TEST(RegistryHive, ReadsEveryKindOfValue)
{
    // The text mixes CRLF line ends, a comment line, a default value written as @, spaces around
    // =, a one-digit dword, a hex(2) value and a hex value continued on the next line after a
    // trailing backslash.
    RegistryHive hive = parse("REGEDIT4\r\n"
                              "\r\n"
                              "; a comment\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\r\n"
                              "\"LastFile\"=\"C:\\\\Links\\\\my \\\"best\\\".plv\"\r\n"
                              "@=\"default\"\r\n"
                              "\"AutoRun\"=dword:0000000C\r\n"
                              "\"Short\" = dword:1\r\n"
                              "\"Path\"=hex(2):25,54,45,4d,50,25,00\r\n"
                              "\"Blob\"=hex:01,02,\\\r\n"
                              "  ff\r\n"
                              "\"Empty\"=hex:\r\n");
    const std::string key = "Software\\Orbent\\Pelvor";
    // A quoted text is stored with its escapes removed and a final zero added, so a doubled
    // backslash becomes one and \" becomes a quote.
    EXPECT_EQ(*valueAt(hive, key, "LastFile"),
              (RegistryValue{RegistryType::String, std::string("C:\\Links\\my \"best\".plv") + '\0'}));
    EXPECT_EQ(*valueAt(hive, key, ""), (RegistryValue{RegistryType::String, std::string("default\0", 8)}));
    // A dword is stored as four bytes, least significant first: "0000000C" gives 0x0C,0,0,0 and
    // "1" gives 1,0,0,0.
    EXPECT_EQ(*valueAt(hive, key, "AutoRun"),
              (RegistryValue{RegistryType::DWord, std::string("\x0c\0\0\0", 4)}));
    EXPECT_EQ(*valueAt(hive, key, "Short"),
              (RegistryValue{RegistryType::DWord, std::string("\x01\0\0\0", 4)}));
    // hex(2) gives the ExpandString type. Its bytes are taken as written, including their own
    // final zero, so no second zero is added.
    EXPECT_EQ(*valueAt(hive, key, "Path"),
              (RegistryValue{RegistryType::ExpandString, std::string("%TEMP%\0", 7)}));
    // The continued line joins the one before it with its leading spaces dropped, so "01,02," and
    // "ff" give three bytes.
    EXPECT_EQ(*valueAt(hive, key, "Blob"), (RegistryValue{RegistryType::Binary, "\x01\x02\xff"}));
    EXPECT_EQ(*valueAt(hive, key, "Empty"), (RegistryValue{RegistryType::Binary, ""}));
    // Creating a deep key also creates each key above it, so the intermediate key is found
    // although the file never names it.
    ASSERT_NE(hive.FindKey("Software\\Orbent"), nullptr);
}

TEST(RegistryHive, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    RegistryHive hive(RegistryRoot::CurrentUser);
    hive.CreateKey("Software\\Orbent")->SetValue("LastFile", {RegistryType::String, std::string("a\0", 2)});
    hive.CreateKey(UserText("SOFTWARE\\orbent\\Ключ"))->SetValue("LASTFILE", {RegistryType::String, ""});
    // The second CreateKey reuses the two existing keys despite their other spelling and adds only
    // the new one. Setting "lastfile" replaces the value first named "LastFile" and keeps that
    // first spelling.
    hive.FindKey("software\\ORBENT")->SetValue("lastfile", {RegistryType::String, std::string("b\0", 2)});
    ASSERT_NE(hive.FindKey(UserText("software\\orbent\\КЛЮЧ")), nullptr);
    const auto names = hive.FindKey("Software")->SubKeys();
    // A single subkey shows that the differently spelled path did not create a second key.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]->Name(), "Orbent");
    EXPECT_EQ(hive.FindKey("Software")->Name(), "Software");
    const auto values = hive.FindKey("Software\\Orbent")->Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, "LastFile");
    EXPECT_EQ(values[0].second->data, std::string("b\0", 2));
}

TEST(RegistryHive, WritesWhatItReadsAndReadsWhatItWrites)
{
    RegistryHive hive(RegistryRoot::LocalMachine);
    // These names and data test escaping: quotes and "]" in a key name, a backslash in a value
    // name, CR LF and two zeros in texts, texts without a zero, a five-byte dword, an unknown type
    // number, 300 binary bytes and a value on the root key.
    RegistryHive::Key* run = hive.CreateKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    run->SetValue("Pelvor", {RegistryType::String, std::string("/opt/pelvor/pelvor\0", 19)});
    RegistryHive::Key* odd = hive.CreateKey("SOFTWARE\\Odd \"key\"] name");
    odd->SetValue("", {RegistryType::String, std::string("two\0zeros\0", 10)});
    odd->SetValue("line\\break", {RegistryType::String, std::string("a\r\nb\0", 5)});
    odd->SetValue("no zero", {RegistryType::String, "abc"});
    odd->SetValue("empty", {RegistryType::String, ""});
    odd->SetValue("long dword", {RegistryType::DWord, "12345"});
    odd->SetValue("multi", {RegistryType::MultiString, std::string("a\0b\0\0", 5)});
    odd->SetValue("other type", {static_cast<RegistryType>(0x1234), "x"});
    odd->SetValue("big", {RegistryType::Binary, std::string(300, '\xab')});
    hive.RootKey().SetValue("at root", {RegistryType::DWord, std::string("\0\0\0\x80", 4)});

    // Format, Parse and Format again must give the same text, and each value read back must equal
    // the written one in type and bytes.
    const std::string text = hive.Format();
    RegistryHive again = RegistryHive::Parse(text, RegistryRoot::LocalMachine, "x.reg");
    EXPECT_EQ(again.Format(), text);
    for (const auto& [name, value] : odd->Values())
        EXPECT_EQ(*valueAt(again, "software\\odd \"key\"] name", name), *value) << name;
    EXPECT_EQ(*again.RootKey().FindValue("at root"), *hive.RootKey().FindValue("at root"));
    // Long hex data is broken into lines a person can read.
    EXPECT_NE(text.find(",\\\n  ab,"), std::string::npos);
    // A text ending in exactly one zero is written as a plain quoted string without it, because
    // parsing adds the zero back; lines end in LF alone.
    EXPECT_NE(text.find("\"Pelvor\"=\"/opt/pelvor/pelvor\"\n"), std::string::npos);
}

TEST(RegistryHive, RejectsKeyPathsTheSystemRejects)
{
    RegistryHive hive(RegistryRoot::CurrentUser);
    // Refused: a leading separator, an empty name between two separators, a 256-character name and
    // a name holding a line break. CreateKey returns null for each.
    for (const std::string& path :
         {std::string("\\Software"), std::string("a\\\\b"), std::string(256, 'k'), std::string("a\nb")})
        EXPECT_EQ(hive.CreateKey(path), nullptr) << path;
    std::string deep;
    // The loop adds kMaxKeyDepth + 1 names, and the final "k" makes kMaxKeyDepth + 2, one level
    // deeper than anything the limit could allow.
    for (std::size_t i = 0; i <= RegistryHive::kMaxKeyDepth; ++i)
        deep += "k\\";
    EXPECT_EQ(hive.CreateKey(deep + "k"), nullptr);
    // A single trailing separator is accepted, and 255 characters is still a valid name.
    EXPECT_NE(hive.CreateKey("Software\\"), nullptr);
    EXPECT_NE(hive.CreateKey(std::string(255, 'k')), nullptr);
    // SetValue reports a refused name by returning false, here for a value name with a line break.
    EXPECT_FALSE(hive.RootKey().SetValue("two\nlines", {RegistryType::String, ""}));
}

struct DamagedHive
{
    const char* text;
    int line;
    const char* reason;
};

void PrintTo(const DamagedHive& damaged, std::ostream* out)
{
    // The text names the test for ctest, which cannot take backslashes or quotes in names.
    *out << "line " << damaged.line << ": ";
    // Only backslashes and quotes are dropped from the reason; every other character is kept.
    for (const char* c = damaged.reason; *c; ++c)
        if (*c != '\\' && *c != '"')
            *out << *c;
}

class RegistryHiveDamaged : public testing::TestWithParam<DamagedHive>
{
};

TEST_P(RegistryHiveDamaged, NamesTheFileTheLineAndTheFault)
{
    const DamagedHive& damaged = GetParam();
    try {
        parse(damaged.text);
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        // Every row must throw. The expected text is built from the file name parse passes, the
        // row's line and its reason.
        EXPECT_EQ(std::string(error.what()), std::string("Cannot read the registry file test.reg, line ") +
                                                 std::to_string(damaged.line) + ": " + damaged.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegistryHiveDamaged,
    testing::Values(
        DamagedHive{"Windows Registry Editor Version 5.00\n", 1, "the file does not begin with REGEDIT4"},
        DamagedHive{"REGEDIT4\n\"a\"=\"b\"\n", 2, "a value stands before the first [key]"},
        DamagedHive{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n", 2,
                    "the key does not belong to HKEY_CURRENT_USER"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a\n", 2, "a key name must end with ]"},
        DamagedHive{"REGEDIT4\n[-HKEY_CURRENT_USER\\a]\n", 2, "a registry file holds keys, not deletions"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a\\\\b]\n", 2,
                    "the key name is empty, too long or too deep"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=-\n", 3,
                    "a registry file holds values, not deletions"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"\n", 3, "the value's name must be followed by ="},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\n\"x=\"y\"\n", 4,
                    "the value's name must be followed by ="},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\"C:\\dir\"\n", 3,
                    "a backslash in quotes must be followed by \\ or \""},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\"open\n", 3, "a quote is not closed"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\"a\" b\n", 3, "text follows the closing quote"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=dword:123456789\n", 3,
                    "the number needs one to eight hex digits"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=dword:12g4\n", 3,
                    "the number holds a character that is no hex digit"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex:1,,2\n", 3,
                    "hex data must be bytes of two hex digits separated by commas"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex(2x):00\n", 3,
                    "the type number holds a character that is no hex digit"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex:01,\\\n", 3,
                    "the file ends inside a value continued with \\"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex:01,\\\n 02,\\\n zz\n", 5,
                    "the byte holds a character that is no hex digit"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\n", 3, "the value has no data"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=string\n", 3,
                    "the value's data is neither a quoted text, dword: nor hex:"},
        DamagedHive{"REGEDIT4\n[HKEY_CURRENT_USER\\a]\nx=\"y\"\n", 3,
                    "the line is neither a [key] nor a value"}));

// Hand-edited files and files found by fuzzing: each must end in a clear error, not a crash or a hang.
TEST(RegistryHive, DamagedFixturesGiveAnError)
{
    // Each file in the damaged fixtures folder must throw ERegistryError.
    const std::filesystem::path folder = std::filesystem::path(PELVOR_TEST_DATA) / "hives" / "damaged";
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_THROW(parse(testing_support::ReadFile(entry.path().string())), ERegistryError) << entry.path();
        ++fixtures;
    }
    // Counting the files keeps an empty fixtures folder from passing unnoticed.
    EXPECT_GT(fixtures, 0);
}

TEST(RegistryHive, ByteOrderMarkInFrontIsSkipped)
{
    // As an editor saves the file in UTF-8 with a mark; the lines still count from the first.
    RegistryHive hive = parse("\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"y\"\r\n");
    EXPECT_EQ(*valueAt(hive, "A", "x"), (RegistryValue{RegistryType::String, std::string("y\0", 2)}));
    try {
        parse("\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\A]\nbad\n");
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read the registry file test.reg, line 3: the line is neither a [key] nor a value");
    }
    // Only in front: elsewhere the mark is no part of the format.
    EXPECT_THROW(parse("REGEDIT4\n\xEF\xBB\xBF[HKEY_CURRENT_USER\\A]\n"), ERegistryError);
}

TEST(RegistryHive, CopyIsDeepAndIndependent)
{
    RegistryHive hive = parse("REGEDIT4\n[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n\"y\"=dword:2\n");
    // Changing a value and adding a key in the copy must leave the original hive as parsed.
    RegistryHive copy = hive.Copy();
    ASSERT_NE(copy.FindKey("a\\b"), nullptr);
    EXPECT_EQ(copy.Format(), hive.Format());
    copy.FindKey("A\\B")->SetValue("x", {RegistryType::String, std::string("2\0", 2)});
    copy.CreateKey("A\\C");
    EXPECT_EQ(*valueAt(hive, "A\\B", "x"), (RegistryValue{RegistryType::String, std::string("1\0", 2)}));
    EXPECT_EQ(hive.FindKey("A\\C"), nullptr);
    // Values keep their order in the copy, and new ones go behind them.
    copy.FindKey("A\\B")->SetValue("z", {RegistryType::DWord, std::string(4, '\0')});
    const auto values = copy.FindKey("A\\B")->Values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].first, "x");
    // Setting "x" again kept its place at index 0, so replacing a value does not move it behind
    // the others.
    EXPECT_EQ(values[2].first, "z");
}

TEST(RegistryHive, EmptyOrBlankTextIsAnEmptyHive)
{
    // An empty text, blank lines and a bare header all give a hive without keys. Format always
    // writes the header and one blank line.
    for (const char* text : {"", "\n\n", "REGEDIT4\n"}) {
        RegistryHive hive = parse(text);
        EXPECT_TRUE(hive.RootKey().SubKeys().empty());
        EXPECT_EQ(hive.Format(), "REGEDIT4\n\n");
    }
}

// A file damaged in places keeps every line that reads; the values of a key line that does not
// read are never filed under the key before it.
TEST(RegistryHive, ReadingWhatReadsLeavesOutOnlyTheDamagedLines)
{
    std::vector<std::string> leftOut;
    RegistryHive hive = RegistryHive::ParseKeepingWhatReads("REGEDIT4\n\n"
                                                            "[HKEY_CURRENT_USER\\Software\\A]\n"
                                                            "\"Good\"=\"1\"\n"
                                                            "\"Bad\"=nonsense\n"
                                                            "[HKEY_LOCAL_MACHINE\\Software\\B]\n"
                                                            "\"Lost\"=\"2\"\n"
                                                            "stray text\n"
                                                            "[HKEY_CURRENT_USER\\Software\\C]\n"
                                                            "\"After\"=dword:00000001\n"
                                                            "\"Hex\"=hex:01,\\\n",
                                                            RegistryRoot::CurrentUser, "test.reg", leftOut);
    EXPECT_EQ(leftOut,
              (std::vector<std::string>{"line 5: the value's data is neither a quoted text, dword: nor hex:",
                                        "line 6: the key does not belong to HKEY_CURRENT_USER",
                                        "line 7: the value belongs to a key that was left out",
                                        "line 8: the line is neither a [key] nor a value",
                                        "line 11: the file ends inside a value continued with \\"}));
    ASSERT_NE(valueAt(hive, "Software\\A", "Good"), nullptr);
    EXPECT_EQ(valueAt(hive, "Software\\A", "Lost"), nullptr);
    EXPECT_EQ(valueAt(hive, "Software\\A", "Bad"), nullptr);
    EXPECT_NE(valueAt(hive, "Software\\C", "After"), nullptr);
    // No registry file at all is no file to read in part.
    EXPECT_THROW(RegistryHive::ParseKeepingWhatReads("not a registry file\n", RegistryRoot::CurrentUser,
                                                     "x.reg", leftOut),
                 ERegistryError);
}
