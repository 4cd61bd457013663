#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "support/TestEnvironment.h"
#include "tools/PlvToolRun.h"

#include <gtest/gtest.h>

#include <ostream>

using testing_support::TempDir;
using testing_support::WriteFile;

// What plvtool find prints for each text is checked beside the find window, with the same
// table; here, how it answers when it cannot search.

TEST(PlvToolFind, ExitCodesTellFoundNothingFoundAndErrors)
{
    const std::string example = std::string(PELVOR_TEST_DATA) + "/collections/example.plv";
    PlvToolResult r = runPlvTool({"find", "NOTES", example});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Docs\tC:\\a.txt\tNotes\n");
    r = runPlvTool({"find", "absent", example});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");

    struct Case
    {
        std::vector<std::string> arguments;
        std::string message; // the start of what goes to standard error
    };
    TempDir dir;
    WriteFile(dir.file("foreign.plv"), "not a collection");
    const Case cases[] = {
        {{"find", "a"}, "usage: plvtool find TEXT FILE"},
        {{"find", "a", example, "more"}, "usage: plvtool find TEXT FILE"},
        {{"find", "a", dir.file("missing.plv")}, "plvtool: Cannot open file"},
        {{"find", "a", std::string(PELVOR_TEST_DATA) + "/damaged/ends-inside-link.plv"}, "plvtool: "},
        {{"find", "a", dir.file("foreign.plv")}, "plvtool: Invalid format"},
    };
    for (const Case& c : cases) {
        r = runPlvTool(c.arguments);
        EXPECT_EQ(r.code, 2) << c.arguments.back();
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
        EXPECT_EQ(r.out, "") << c.arguments.back();
    }
}

TEST(PlvToolFind, AnOutputThatCannotBeWrittenIsAnError)
{
    const std::string example = std::string(PELVOR_TEST_DATA) + "/collections/example.plv";
    std::ostream out(nullptr);
    std::ostringstream err;
    EXPECT_EQ(RunPlvTool({"find", "notes", example}, out, err), 2);
    EXPECT_EQ(err.str(), "plvtool: Cannot write the output\n");
}

// A line always has three fields and a path always reads one way: a "\" inside a caption is
// doubled, a tab inside a field becomes a blank, each piece is decoded by its own code page.
TEST(PlvToolFind, EscapesBackslashesAndBlanksTabsInEveryField)
{
    TTovTreeNodes nodes;
    // "Работа" in Windows-1251 holding "A\B" and a caption with a tab.
    TTovTreeNode* top = nodes.AddChild(nullptr, "\xd0\xe0\xe1\xee\xf2\xe0");
    TTovTreeNode* sub = nodes.AddChild(nodes.AddChild(top, "A\\B"), "tab\there");
    sub->LinkAddresses().Add("http://example.org/a\tb");
    sub->LinkDescriptions().Add("first\tsecond\r\nnext line");
    TempDir dir;
    const std::string file = dir.file("fields.plv");
    SaveToFile(nodes, file);
    const PlvToolResult r = runPlvTool({"find", "example", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Работа\\A\\\\B\\tab here\thttp://example.org/a b\tfirst second\n");
}
