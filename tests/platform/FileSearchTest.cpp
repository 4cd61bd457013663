/*
 * Tests for platform::EnumFiles, which calls a handler once for each entry of a folder whose name
 * matches a mask. Each test builds files, folders, pipes and symbolic links in a TempDir and
 * compares the names the handler collected with the names it expects. Matches ignore case, and
 * folders and non-regular files are left out. A missing or empty folder gives no call. An
 * exception from the handler passes out of EnumFiles without keeping the folder in use.
 */
#include "platform/FileSearch.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Collects each name EnumFiles passes to the handler, in the order it passes them, so a test can
// compare whole lists at once.
std::vector<std::string> enumerate(const std::string& folder, const std::string& mask)
{
    std::vector<std::string> names;
    platform::EnumFiles(folder, mask, [&](const std::string& name) { names.push_back(name); });
    return names;
}

} // namespace

TEST(EnumFiles, FindsMatchingFilesInFileSystemOrderSkippingFolders)
{
    TempDir dir;
    for (const char* name :
         {"zeta.bmp", "Alpha.BMP", ".hidden.bmp", "m.Bmp", "notes.txt", "bmp", "x.bmp.old", "picture.bmpx"})
        WriteFile(dir.file(name), "");
    std::filesystem::create_directory(dir.file("folder.bmp"));
    // Links count as what they point to; a system that does not let the test make one has none.
    const bool links =
        testing_support::MakeSymbolicLink(dir.file("folder.bmp"), dir.file("linked-folder.bmp")) &&
        testing_support::MakeSymbolicLink(dir.file("zeta.bmp"), dir.file("linked-file.bmp"));

    std::vector<std::string> expected;
    // The expected list follows the order the file system gives, so the comparison checks order as
    // well as content. The filter keeps names ending in ".bmp" in the three spellings created, so
    // ".hidden.bmp" counts while "x.bmp.old" and "picture.bmpx" do not. The two folder names are
    // removed by hand.
    for (const std::string& name : testing_support::DirectoryOrder(dir.path().string()))
        if (name != "folder.bmp" && name != "linked-folder.bmp" && name.size() > 4 &&
            (name.ends_with(".bmp") || name.ends_with(".BMP") || name.ends_with(".Bmp")))
            expected.push_back(name);
    // zeta.bmp, Alpha.BMP, .hidden.bmp and m.Bmp make four names. linked-file.bmp makes five when
    // links could be made; the link to a folder is dropped like the folder itself.
    ASSERT_EQ(expected.size(), links ? 5u : 4u);
    // Both calls must give the same list, so EnumFiles has to accept the folder with or without a
    // trailing separator.
    EXPECT_EQ(enumerate(dir.path().string() + "/", "*.BMP"), expected);
    EXPECT_EQ(enumerate(dir.path().string(), "*.BMP"), expected);
}

TEST(EnumFiles, MissingOrEmptyFolderCallsNothing)
{
    TempDir dir;
    // A folder that does not exist and one that exists but holds no match both give an empty list,
    // not an error.
    EXPECT_TRUE(enumerate(dir.file("missing") + "/", "*.LNG").empty());
    EXPECT_TRUE(enumerate(dir.path().string() + "/", "*.LNG").empty());
}

TEST(EnumFiles, OnlyRegularFilesAndLinksToThemAreListed)
{
    TempDir dir;
    WriteFile(dir.file("real.lng"), "");
    // A reader of any of these would wait for ever or read without end.
    testing_support::MakeNamedPipe(dir.file("pipe.lng"));
    testing_support::MakeSymbolicLink("/dev/zero", dir.file("zero.lng"));
    // Every odd entry carries the matching suffix, so only its kind keeps it out: a pipe, a link
    // to a device, and a link whose target does not exist.
    testing_support::MakeSymbolicLink(dir.file("missing.lng"), dir.file("dangling.lng"));
    // Only this link's result changes the expected list, since none of the odd entries above may
    // ever be listed.
    const bool link = testing_support::MakeSymbolicLink(dir.file("real.lng"), dir.file("linked.lng"));
    std::vector<std::string> found = enumerate(dir.path().string(), "*.LNG");
    // Sorted because this test checks which names come back, not the order of the folder.
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected =
        link ? std::vector<std::string>{"linked.lng", "real.lng"} : std::vector<std::string>{"real.lng"};
    EXPECT_EQ(found, expected);
}

TEST(EnumFiles, AFoundHandlerThatRaisesLeavesTheFolderFreeToRemove)
{
    TempDir dir;
    const std::string folder = dir.file("icons");
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/a.bmp", "");
    WriteFile(folder + "/b.bmp", "");
    EXPECT_THROW(
        platform::EnumFiles(folder, "*.BMP", [](const std::string&) { throw std::runtime_error("stop"); }),
        std::runtime_error);
    // A search left open would keep the folder in use.
    std::error_code error;
    // With an error_code, remove_all reports failure in error instead of throwing, so the test can
    // print the message.
    std::filesystem::remove_all(folder, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(std::filesystem::exists(folder));
}
