#include "platform/FileSearch.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::vector<std::string> enumerate(const std::string& folder, const std::string& mask)
{
    std::vector<std::string> names;
    platform::EnumFiles(folder, mask, [&](const std::string& name) { names.push_back(name); });
    return names;
}

// The order in which the file system itself lists the folder.
std::vector<std::string> directoryOrder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = ::readdir(dir))
        names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

} // namespace

TEST(EnumFiles, FindsMatchingFilesInFileSystemOrderSkippingFolders)
{
    TempDir dir;
    for (const char* name :
         {"zeta.bmp", "Alpha.BMP", ".hidden.bmp", "m.Bmp", "notes.txt", "bmp", "x.bmp.old"})
        WriteFile(dir.file(name), "");
    std::filesystem::create_directory(dir.file("folder.bmp"));
    std::filesystem::create_symlink(dir.file("folder.bmp"), dir.file("linked-folder.bmp"));
    std::filesystem::create_symlink(dir.file("zeta.bmp"), dir.file("linked-file.bmp"));

    std::vector<std::string> expected;
    for (const std::string& name : directoryOrder(dir.path().string()))
        if (name != "folder.bmp" && name != "linked-folder.bmp" && name.size() > 4 &&
            (name.ends_with(".bmp") || name.ends_with(".BMP") || name.ends_with(".Bmp")))
            expected.push_back(name);
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(enumerate(dir.path().string() + "/", "*.BMP"), expected);
    EXPECT_EQ(enumerate(dir.path().string(), "*.BMP"), expected);
}

TEST(EnumFiles, MissingOrEmptyFolderCallsNothing)
{
    TempDir dir;
    EXPECT_TRUE(enumerate(dir.file("missing") + "/", "*.LNG").empty());
    EXPECT_TRUE(enumerate(dir.path().string() + "/", "*.LNG").empty());
}
