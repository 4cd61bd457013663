#include "platform/SaveFile.h"
#include "platform/Errors.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::size_t filesIn(const std::filesystem::path& dir)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

} // namespace

TEST(SaveFile, ReplacesTheTargetOnlyOnCommitAndKeepsItsAttributes)
{
    TempDir dir;
    const std::string target = dir.file("a.plv");
    WriteFile(target, "old");
    testing_support::SetKeptAttribute(target);
    {
        platform::SaveFile file(target);
        file.Stream() << "new";
        EXPECT_EQ(ReadFile(target), "old");
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_TRUE(testing_support::HasKeptAttribute(target));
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
    if (!testing_support::MakeSymbolicLink(real, link))
        GTEST_SKIP() << "this system does not let the test create a symbolic link";
    platform::SaveFile file(link);
    file.Stream() << "new";
    file.Commit();
    EXPECT_TRUE(testing_support::IsSymbolicLink(link));
    EXPECT_EQ(ReadFile(real), "new");
}
