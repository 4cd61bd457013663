#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "support/TestEnvironment.h"
#include "tools/PlvToolRun.h"

#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::UserText;
using testing_support::WriteFile;

namespace {

void addLink(TTovTreeNode* category, const std::string& address, const std::string& description)
{
    category->LinkAddresses().Add(address);
    category->LinkDescriptions().Add(description);
}

} // namespace

TEST(PlvToolDuplicates, PrintsEachGroupAsABlockInTreeOrder)
{
    TempDir dir;
    TTovTreeNodes nodes;
    TTovTreeNode* work = nodes.AddChild(nullptr, "Work");
    TTovTreeNode* projects = nodes.AddChild(work, UserText("Проекты"));
    TTovTreeNode* misc = nodes.AddChild(nullptr, "Misc");
    addLink(work, "http://example.com/b", "B first\nsecond line");
    addLink(work, "https://example.com/a", "A");
    addLink(projects, "HTTPS://Example.com:443/a/?utm_source=x", "A again");
    addLink(projects, "http://example.com/other", "other");
    addLink(misc, "example.com/b/", "B bare");
    addLink(misc, "http://example.com/a", "not https");
    addLink(misc, "https://example.com/a#top", "a fragment");
    const std::string file = dir.file("dup.plv");
    SaveToFile(nodes, file);

    const PlvToolResult r = runPlvTool({"duplicates", file});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, UserText("Work\thttp://example.com/b\tB first\n"
                              "Misc\texample.com/b/\tB bare\n"
                              "\n"
                              "Work\thttps://example.com/a\tA\n"
                              "Work\\Проекты\tHTTPS://Example.com:443/a/?utm_source=x\tA again\n"));
    EXPECT_EQ(r.err, "");
}

TEST(PlvToolDuplicates, ExitCodesTellNoneFoundAndErrors)
{
    const std::string example = std::string(PELVOR_TEST_DATA) + "/collections/example.plv";
    PlvToolResult r = runPlvTool({"duplicates", example});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");

    TempDir dir;
    WriteFile(dir.file("foreign.plv"), "not a collection");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"duplicates"}, "usage: plvtool duplicates FILE"},
        {{"duplicates", example, "more"}, "usage: plvtool duplicates FILE"},
        {{"duplicates", dir.file("missing.plv")}, "plvtool: Cannot open file"},
        {{"duplicates", std::string(PELVOR_TEST_DATA) + "/damaged/ends-inside-link.plv"}, "plvtool: "},
        {{"duplicates", dir.file("foreign.plv")}, "plvtool: Invalid format"},
    };
    for (const auto& [arguments, message] : cases) {
        r = runPlvTool(arguments);
        EXPECT_EQ(r.code, 2) << arguments.back();
        EXPECT_EQ(r.err.substr(0, message.size()), message) << r.err;
        EXPECT_EQ(r.out, "") << arguments.back();
    }
}
