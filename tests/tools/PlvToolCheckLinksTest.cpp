#include "tools/PlvToolRun.h"

#include "model/CollectionFile.h"
#include "model/TTovTreeNode.h"
#include "model/TTovTreeNodes.h"
#include "support/LocalHttpServer.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using testing_support::LocalHttpServer;
using testing_support::TempDir;

namespace {

class PlvToolCheckLinks : public testing::Test
{
protected:
    std::string url(const char* path) const { return server.url(QString::fromLatin1(path)).toStdString(); }

    // Work\Sub\tab<TAB>bed (ok, moved), Work (missing, a document); written to a file. The "\"
    // inside the caption is printed doubled, so that it does not read as two levels.
    std::string writeCollection(bool allFine)
    {
        TTovTreeNodes nodes;
        TTovTreeNode* work = nodes.AddChild(nullptr, "Work");
        TTovTreeNode* sub = nodes.AddChild(work, "Sub\\tab\tbed");
        sub->LinkAddresses().Add(url("/ok"));
        sub->LinkDescriptions().Add("ok");
        if (!allFine) {
            sub->LinkAddresses().Add(url("/moved"));
            sub->LinkDescriptions().Add("moved");
            work->LinkAddresses().Add(url("/missing"));
            work->LinkDescriptions().Add("missing");
        }
        work->LinkAddresses().Add("C:\\Docs\\a.txt");
        work->LinkDescriptions().Add("document");
        const std::string file = dir.file(allFine ? "fine.plv" : "mixed.plv");
        SaveToFile(nodes, file);
        return file;
    }

    LocalHttpServer server;
    TempDir dir;
};

} // namespace

TEST_F(PlvToolCheckLinks, PrintsOneLineForEachLinkInTheCollectionsOrder)
{
    const PlvToolResult r = runPlvTool({"check-links", writeCollection(false), "--jobs", "3"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "dead\tWork\t" + url("/missing") +
                         "\t404\n"
                         "skipped\tWork\tC:\\Docs\\a.txt\tnot a web or ftp address\n"
                         "fine\tWork\\Sub\\\\tab bed\t" +
                         url("/ok") +
                         "\t200\n"
                         "moved\tWork\\Sub\\\\tab bed\t" +
                         url("/moved") + "\t" + url("/ok") + "\n");
    // Standard error is no terminal here: no progress line.
    EXPECT_EQ(r.err, "");
}

TEST_F(PlvToolCheckLinks, ExitsWithZeroWhenEveryCheckedLinkIsFine)
{
    const std::string file = writeCollection(true);
    const PlvToolResult r = runPlvTool({"check-links", file}, true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "skipped\tWork\tC:\\Docs\\a.txt\tnot a web or ftp address\n"
                     "fine\tWork\\Sub\\\\tab bed\t" +
                         url("/ok") + "\t200\n");
    EXPECT_NE(r.err.find("checked 2 of 2"), std::string::npos) << r.err;
}

TEST_F(PlvToolCheckLinks, ErrorsExitWithTwo)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    testing_support::WriteFile(dir.file("bad.plv"), "not a collection");
    const Case cases[] = {
        {{"check-links"}, "usage:"},
        {{"check-links", dir.file("none.plv")}, "plvtool: "},
        {{"check-links", dir.file("bad.plv")}, "plvtool: Invalid format"},
        {{"check-links", dir.file("bad.plv"), "--jobs", "0"}, "--jobs takes a number"},
        {{"check-links", dir.file("bad.plv"), "--jobs", "x"}, "--jobs takes a number"},
        {{"check-links", dir.file("bad.plv"), "--jobs"}, "usage:"},
        {{"check-links", dir.file("bad.plv"), "--fast"}, "usage:"},
    };
    for (const Case& c : cases) {
        const PlvToolResult r = runPlvTool(c.arguments);
        EXPECT_EQ(r.code, 2) << c.arguments.size();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(server.requests(), 0);
    EXPECT_NE(runPlvTool({"help"}).err.find("check-links FILE [--jobs N]"), std::string::npos);
}
