#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"
#include "tools/PlvToolRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kExample = std::string(PELVOR_TEST_DATA) + "/collections/example.plv";

} // namespace

TEST(PlvTool, JsonPrintsTheTreeWithDecodedText)
{
    PlvToolResult r = runPlvTool({"json", kExample});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "[{\"caption\":\"Docs\",\"image\":\"a.bmp\",\"links\":[{\"address\":\"C:\\\\a.txt\","
              "\"description\":\"Notes\"}],\"children\":[{\"caption\":\"Old\",\"image\":\"\",\"links\":[],"
              "\"children\":[]}]},{\"caption\":\"Misc\",\"image\":\"\",\"links\":[],\"children\":[]}]\n");

    TempDir dir;
    const std::string file = dir.file("ru.plv");
    // One root "Ссылки" (Windows-1251) with a child whose caption holds a quote and a tab, and
    // a grandchild; then a second root.
    WriteFile(file, std::string("PLVOR\x06\0\0\0\xD1\xF1\xFB\xEB\xEA\xE8\0\0\0\0\0\0\0\0\x01\0\0\0"
                                "\x03\0\0\0a\"\t\0\0\0\0\0\0\0\0\x01\0\0\0"
                                "\x01\0\0\0g\0\0\0\0\0\0\0\0\0\0\0\0"
                                "\x01\0\0\0z\0\0\0\0\0\0\0\0\0\0\0\0",
                                5 + 22 + 19 + 17 + 17));
    r = runPlvTool({"json", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "[{\"caption\":\"Ссылки\",\"image\":\"\",\"links\":[],\"children\":[{\"caption\":\"a\\\"\\t\","
              "\"image\":\"\",\"links\":[],\"children\":[{\"caption\":\"g\",\"image\":\"\",\"links\":[],"
              "\"children\":[]}]}]},{\"caption\":\"z\",\"image\":\"\",\"links\":[],\"children\":[]}]\n");
    EXPECT_EQ(runPlvTool({"json", dir.file("x")}).code, 1);
}

TEST(PlvTool, JsonOfADeeplyNestedCollection)
{
    constexpr int kDepth = 200'000;
    std::string bytes = "PLVOR";
    for (int i = 0; i < kDepth; ++i)
        bytes += std::string("\x01\0\0\0x\0\0\0\0\0\0\0\0", 13) +
                 (i + 1 < kDepth ? std::string("\x01\0\0\0", 4) : std::string(4, '\0'));
    TempDir dir;
    WriteFile(dir.file("deep.plv"), bytes);
    const PlvToolResult r = runPlvTool({"json", dir.file("deep.plv")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string expected = "[";
    for (int i = 0; i < kDepth; ++i)
        expected += "{\"caption\":\"x\",\"image\":\"\",\"links\":[],\"children\":[";
    for (int i = 0; i < kDepth; ++i)
        expected += "]}";
    EXPECT_TRUE(r.out == expected + "]\n");
}

TEST(PlvTool, CheckCountsOrReportsTheReadersError)
{
    PlvToolResult r = runPlvTool({"check", kExample});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "3 categories, 1 links\n");

    TempDir dir;
    WriteFile(dir.file("foreign.plv"), "GIF89a");
    r = runPlvTool({"check", dir.file("foreign.plv")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "plvtool: Invalid format\n");

    r = runPlvTool({"check", std::string(PELVOR_TEST_DATA) + "/damaged/link-count-huge.plv"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Damaged collection file"), std::string::npos);
}

TEST(PlvTool, CopyWritesTheSameBytes)
{
    TempDir dir;
    PlvToolResult r = runPlvTool({"copy", kExample, dir.file("copy.plv")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadFile(dir.file("copy.plv")), ReadFile(kExample));
    EXPECT_EQ(runPlvTool({"copy", kExample, dir.file("missing/copy.plv")}).code, 1);

    // A file the user may not write stays as it is.
    WriteFile(dir.file("ro.plv"), "kept");
    testing_support::MakeReadOnly(dir.file("ro.plv"));
    r = runPlvTool({"copy", kExample, dir.file("ro.plv")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "plvtool: Cannot create file " + dir.file("ro.plv") + ": " + std::strerror(EACCES) + "\n");
    EXPECT_EQ(ReadFile(dir.file("ro.plv")), "kept");
}

TEST(PlvTool, BadArgumentsShowUsage)
{
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {}, {"json"}, {"copy", "a"}, {"check", "a", "b"}, {"frobnicate", "a"}}) {
        PlvToolResult r = runPlvTool(arguments);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage: plvtool"), std::string::npos);
    }
}
