#include "platform/Errors.h"
#include "platform/SaveFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::size_t filesIn(const std::filesystem::path& dir)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

} // namespace

TEST(SaveFile, ReplacesTheTargetOnlyOnCommitAndKeepsItsMode)
{
    TempDir dir;
    const std::string target = dir.file("a.plv");
    WriteFile(target, "old");
    ::chmod(target.c_str(), 0600);
    {
        platform::SaveFile file(target);
        file.Stream() << "new";
        EXPECT_EQ(ReadFile(target), "old");
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(SaveFile, AbandonedSaveLeavesTheTargetAndNoTemporaryFile)
{
    TempDir dir;
    const std::string target = dir.file("a.plv");
    WriteFile(target, "old");
    {
        platform::SaveFile file(target);
        file.Stream() << "half";
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(SaveFile, FolderThatCannotBeWrittenGivesCannotCreateFile)
{
    TempDir dir;
    const std::string target = dir.file("missing/a.plv");
    try {
        platform::SaveFile file(target);
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + target);
    }
}

TEST(SaveFile, SavesThroughASymbolicLinkToItsTarget)
{
    TempDir dir;
    const std::string real = dir.file("real.plv");
    const std::string link = dir.file("link.plv");
    WriteFile(real, "old");
    std::filesystem::create_symlink(real, link);
    platform::SaveFile file(link);
    file.Stream() << "new";
    file.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
}
