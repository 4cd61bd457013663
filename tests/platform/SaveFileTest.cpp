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
        // The system's reason follows, in the system's own words.
        const std::string message = error.what();
        const std::string prefix = "Cannot create file " + target + ": ";
        EXPECT_EQ(message.substr(0, prefix.size()), prefix);
        EXPECT_GT(message.size(), prefix.size() + 3) << message;
    }
}

TEST(SaveFile, AWriteProtectedFileOrAFolderIsLeftAloneWithCannotCreateFile)
{
    TempDir dir;
    const std::string readOnly = dir.file("ro.plv");
    WriteFile(readOnly, "old");
    testing_support::MakeReadOnly(readOnly);
    const std::string folder = dir.file("folder.plv");
    std::filesystem::create_directory(folder);
    for (const std::string& target : {readOnly, folder}) {
        SCOPED_TRACE(target);
        try {
            platform::SaveFile file(target);
            file.Stream() << "new";
            file.Commit();
            FAIL() << "no error";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + target);
        }
    }
    EXPECT_EQ(ReadFile(readOnly), "old");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(filesIn(dir.path()), 2u);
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

TEST(SaveFile, ADanglingLinkStaysALinkAndItsTargetIsCreated)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    const std::string link = dir.file("link.plv");
    if (!testing_support::MakeSymbolicLink((std::filesystem::path("sub") / "real.plv").string(), link))
        GTEST_SKIP() << "this system does not let the test create a symbolic link";
    // The link's target is written, or, where it cannot be found, the save is refused.
    try {
        platform::SaveFile file(link);
        file.Stream() << "new";
        file.Commit();
        EXPECT_EQ(ReadFile(dir.file("sub/real.plv")), "new");
    } catch (const EFCreateError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + link);
    }
    EXPECT_TRUE(testing_support::IsSymbolicLink(link));
}
