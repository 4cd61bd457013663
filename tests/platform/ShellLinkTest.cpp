// Shell links against the platform's own: ".lnk" files of the shell on Windows, desktop entries
// on Linux.
#include "platform/ShellLink.h"
#include "platform/FileSystem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using testing_support::UserText;

namespace {

bool exists(const std::string& path)
{
    // A narrow name, so it is taken in the user's code page as the routines take it.
    return std::ifstream(path, std::ios::binary).is_open();
}

} // namespace

TEST(ShellLink, IsWrittenReplacedAndDeleted)
{
    const testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "link folder");
    const std::string folder = (dir.path() / "link folder").string();
    // A plain name: Wine, where the Windows build is tested, may have no way to store others.
    const std::string link = folder + platform::PathDelim + "Pelvor link.lnk";
    const std::string program = platform::ExecutablePath();

    ASSERT_TRUE(platform::CreateShellLink(link, program, UserText("Кламбир v1.4"), program, 1));
    EXPECT_TRUE(exists(platform::ShellLinkFile(link)));
    EXPECT_TRUE(platform::CreateShellLink(link, program, UserText("Кламбир v1.4"), program, 1));
    EXPECT_TRUE(platform::DeleteShellLink(link));
    EXPECT_FALSE(exists(platform::ShellLinkFile(link)));
    EXPECT_FALSE(platform::DeleteShellLink(link));
}

// A missing folder value leaves the separator and the file name alone, which would name a file
// in the root of the file system (or of the drive): refused, and nothing written or deleted.
TEST(ShellLink, APathWithoutAFolderIsRefused)
{
    const std::string program = platform::ExecutablePath();
    const std::string name = UserText("Кламбир.lnk");
    for (const std::string& link : {"/" + name, "\\" + name, "//" + name, name, std::string()}) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(platform::CreateShellLink(link, program, "", program, 1));
        EXPECT_FALSE(exists(platform::ShellLinkFile(link)));
        EXPECT_FALSE(platform::DeleteShellLink(link));
    }
    // Nor is a link that happens to lie there deleted.
    const std::string inRoot = platform::ShellLinkFile("/" + name);
    if (std::ofstream(inRoot, std::ios::binary).is_open()) {
        EXPECT_FALSE(platform::DeleteShellLink("/" + name));
        EXPECT_TRUE(exists(inRoot));
        std::remove(inRoot.c_str());
    }
}
