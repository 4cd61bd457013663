// The text of desktop entries and of the registry's command lines that become their Exec lines.
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/Subprocess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::desktop;

// Each argument must come back from the Exec line as exactly one argument, unchanged, whatever
// it holds: no character may end it early, start a second one or stand for a field code.
TEST(DesktopEntryExec, QuotesEveryArgumentSoItComesBackWhole)
{
    const struct
    {
        const char* argument;
        const char* line; // as written in the file
    } cases[] = {
        {"/opt/pelvor/pelvor", "Exec=\"/opt/pelvor/pelvor\"\n"},
        {"/opt/my prog/pelvor", "Exec=\"/opt/my prog/pelvor\"\n"},
        {"/opt/\"q\"/pelvor", "Exec=\"/opt/\\\\\"q\\\\\"/pelvor\"\n"},
        {"/opt/a\\b/pelvor", "Exec=\"/opt/a\\\\\\\\b/pelvor\"\n"},
        {"/opt/$HOME/pelvor", "Exec=\"/opt/\\\\$HOME/pelvor\"\n"},
        {"/opt/`id`/pelvor", "Exec=\"/opt/\\\\`id\\\\`/pelvor\"\n"},
        {"/opt/100%f/pelvor", "Exec=\"/opt/100%%f/pelvor\"\n"},
        {"/opt/a\nb/pelvor", "Exec=\"/opt/a\\nb/pelvor\"\n"},
        {"/opt/x\"; rm -rf ~; \"/pelvor", "Exec=\"/opt/x\\\\\"; rm -rf ~; \\\\\"/pelvor\"\n"},
        {"/opt/a\tb/pelvor", "Exec=\"/opt/a\\tb/pelvor\"\n"},
    };
    const testing_support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string line = EntryLine("Exec", ExecValue({c.argument}));
        EXPECT_EQ(line, c.line);
        // The desktop's own checker, where it is installed, finds nothing unquoted.
        const std::string entry = dir.file("x.desktop");
        testing_support::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=x\n" + line);
        std::string complaints;
        const auto status = platform::RunProgram({"desktop-file-validate", entry}, &complaints);
        if (status) {
            EXPECT_EQ(*status, 0) << complaints;
        }
        const auto value = EntryValue("[Desktop Entry]\n" + line, "Exec");
        ASSERT_TRUE(value);
        EXPECT_EQ(SplitExecValue(*value), (std::vector<std::string>{c.argument}));
    }
    // A file field code stays bare, as the code; everything else is quoted.
    EXPECT_EQ(ExecValue({"/p q/pelvor", "%f"}), "\"/p q/pelvor\" %f");
    EXPECT_EQ(SplitExecValue("\"/unclosed"), std::nullopt);
}

TEST(DesktopEntryValue, ReadsOnlyTheDesktopEntryGroupAndUnescapes)
{
    const std::string text =
        "# comment\n[Other]\nExec=no\n[Desktop Entry]\nName[ru]=x\nExec = a\\sb\\\\c\\n\n"
        "[Desktop Action x]\nName=no\n";
    EXPECT_EQ(EntryValue(text, "Exec"), "a b\\c\n");
    EXPECT_EQ(EntryValue(text, "Name"), std::nullopt);
}

TEST(CommandLine, SplitsTheRegistrysFormAndJoinsItBack)
{
    const testing_support::TempDir dir;
    // A folder whose name makes the closing quote ambiguous: the split naming a file wins.
    const std::string tricky = dir.path().string() + "/x\" \"y";
    std::filesystem::create_directories(tricky);
    testing_support::WriteFile(tricky + "/pelvor", "");

    const struct
    {
        std::string command;
        std::vector<std::string> arguments;
        std::string joined;
    } cases[] = {
        {"\"/opt/pelvor/pelvor\"", {"/opt/pelvor/pelvor"}, "\"/opt/pelvor/pelvor\""},
        {"/opt/pelvor/pelvor", {"/opt/pelvor/pelvor"}, "\"/opt/pelvor/pelvor\""},
        {"  \"/opt/my prog/pelvor\" \"%1\"", {"/opt/my prog/pelvor", "%1"}, "\"/opt/my prog/pelvor\" %1"},
        {"\"/opt/p/pelvor\" /un", {"/opt/p/pelvor", "/un"}, "\"/opt/p/pelvor\" /un"},
        {"\"/opt/a \"b\"/pelvor\"", {"/opt/a \"b\"/pelvor"}, "\"/opt/a \"b\"/pelvor\""},
        {"\"/opt/a\" b/pelvor\"", {"/opt/a\" b/pelvor"}, "\"/opt/a\" b/pelvor\""},
        {"\"" + tricky + "/pelvor\" \"%1\"", {tricky + "/pelvor", "%1"}, "\"" + tricky + "/pelvor\" %1"},
        {"\"/opt/unclosed", {"/opt/unclosed"}, "\"/opt/unclosed\""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(SplitCommandLine(c.command), c.arguments);
        EXPECT_EQ(JoinCommandLine(c.arguments), c.joined);
    }
}
