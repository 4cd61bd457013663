#include "platform/SaveFile.h"
#include "platform/Errors.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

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
    const std::pair<std::string, std::string> cases[] = {{readOnly, std::strerror(EACCES)},
                                                         {folder, "it is a folder"}};
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(target);
        try {
            platform::SaveFile file(target);
            file.Stream() << "new";
            file.Commit();
            FAIL() << "no error";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot create file " + target + ": " + reason);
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
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file " + link + ": ", 0), 0u);
    }
    EXPECT_TRUE(testing_support::IsSymbolicLink(link));
}

namespace {

namespace fs = std::filesystem;

// How a save onto a target ends: written with its backup, written without one (the reason is
// reported on its own), or refused with a message that names the file and gives the reason.
enum class Outcome { Saved, SavedWithoutBackup, Refused };

struct SaveTargetCase
{
    const char* name;
    Outcome outcome;
    // What the message or the backup's failure says, in part; empty when nothing is said.
    std::string reason;
};

void PrintTo(const SaveTargetCase& row, std::ostream* out)
{
    *out << row.name;
}

constexpr const char* kOld = "old content";
constexpr const char* kOlder = "older backup";

// The temporary files a save may leave, by the names it gives them.
std::vector<std::string> temporariesIn(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            found.push_back(entry.path().filename().string());
    return found;
}

class SaveTargetTest : public testing::TestWithParam<SaveTargetCase>
{
protected:
    // The folder the file lies in, and the name the save is given.
    struct Arranged
    {
        fs::path folder;
        std::string target;
        std::string real;
        bool ordinaryUser = false;
    };

    std::optional<Arranged> arrange(const std::string& name)
    {
        const fs::path folder = dir.path();
        const std::string plain = dir.file("c.plv");
        if (name == "BackupNameIsAFolder") {
            WriteFile(plain, kOld);
            fs::create_directories(dir.file("c.plv.bak/inside"));
            return Arranged{folder, plain, plain};
        }
        if (name == "LinkIntoAnotherFileSystem") {
            // tmpfs in /dev/shm, the temporary folder elsewhere.
            other = fs::path("/dev/shm") / dir.path().filename();
            std::error_code error;
            if (!fs::create_directory(other, error) || error)
                return std::nullopt;
            const std::string real = (other / "c.plv").string();
            WriteFile(real, kOld);
            WriteFile(real + ".bak", kOlder);
            if (!testing_support::OnDifferentFileSystems(real, dir.path().string()) ||
                !testing_support::MakeSymbolicLink(real, dir.file("link.plv")))
                return std::nullopt;
            return Arranged{other, dir.file("link.plv"), real};
        }
        if (name == "WritableFileInReadOnlyFolder") {
            const fs::path sub = dir.path() / "ro";
            fs::create_directory(sub);
            const std::string file = (sub / "c.plv").string();
            WriteFile(file, kOld);
            testing_support::OpenToOrdinaryUser(dir.path().string());
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::group_write | fs::perms::others_read |
                                      fs::perms::others_write);
            fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            return Arranged{sub, file, file, true};
        }
        if (name == "FullDisk") {
            const fs::path sub = dir.path() / "small";
            fs::create_directory(sub);
            small = std::make_unique<testing_support::SmallFileSystem>(sub.string(), 64 * 1024);
            if (!small->Mounted() && !testing_support::FileSizeLimit::Available())
                return std::nullopt;
            const std::string file = (sub / "c.plv").string();
            WriteFile(file, kOld);
            WriteFile(file + ".bak", kOlder);
            return Arranged{sub, file, file};
        }
        if (name == "WriteProtectedFile") {
            WriteFile(plain, kOld);
            WriteFile(plain + ".bak", kOlder);
            testing_support::MakeReadOnly(plain);
            return Arranged{folder, plain, plain};
        }
        if (name == "FolderAsTarget") {
            fs::create_directory(plain);
            return Arranged{folder, plain, plain};
        }
        if (name == "NamedPipeAsTarget") {
            if (!testing_support::MakeNamedPipe(plain))
                return std::nullopt;
            return Arranged{folder, plain, plain};
        }
        if (name == "LinkToADevice") {
            if (!fs::exists("/dev/null") || !testing_support::MakeSymbolicLink("/dev/null", plain))
                return std::nullopt;
            return Arranged{folder, plain, "/dev/null"};
        }
        return std::nullopt;
    }

    // Runs the save; says how it ended in a line of text, so that it can come from another
    // process.
    static std::string attempt(const std::string& target, std::size_t size)
    {
        try {
            platform::SaveFile file(target);
            file.SetBackupName(file.Path() + ".bak");
            file.Stream() << std::string(size, 'n');
            file.Commit();
            return file.BackupFailure().empty() ? "saved" : "no backup: " + file.BackupFailure();
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    }

    ~SaveTargetTest() override
    {
        small.reset();
        if (!other.empty()) {
            std::error_code error;
            fs::remove_all(other, error);
        }
    }

    TempDir dir;
    fs::path other;
    std::unique_ptr<testing_support::SmallFileSystem> small;
};

TEST_P(SaveTargetTest, CompletesOrFailsClearlyLeavingFileAndBackupIntact)
{
    const SaveTargetCase& row = GetParam();
    const std::optional<Arranged> arranged = arrange(row.name);
    if (!arranged)
        GTEST_SKIP() << "this system cannot arrange the target";
    const bool regular = fs::is_regular_file(arranged->real);
    const bool backupWasThere = fs::is_regular_file(arranged->real + ".bak");
    const auto before = [&](const std::string& path) {
        return fs::is_regular_file(path) ? ReadFile(path) : "";
    };
    const std::string oldFile = regular ? before(arranged->real) : "";
    const std::string oldBackup = before(arranged->real + ".bak");
    const std::size_t size = std::string(row.name) == "FullDisk" ? 256 * 1024 : 1000;

    std::optional<std::string> result;
    if (std::string(row.name) == "FullDisk" && !small->Mounted()) {
        testing_support::FileSizeLimit limit(64 * 1024);
        result = attempt(arranged->target, size);
    } else if (arranged->ordinaryUser) {
        result = testing_support::AsOrdinaryUser([&] { return attempt(arranged->target, size); });
    } else {
        result = attempt(arranged->target, size);
    }
    ASSERT_TRUE(result) << "the save could not be run";

    switch (row.outcome) {
    case Outcome::Saved:
        EXPECT_EQ(*result, "saved");
        EXPECT_EQ(ReadFile(arranged->real), std::string(size, 'n'));
        EXPECT_EQ(ReadFile(arranged->real + ".bak"), oldFile) << "the backup lies beside the file written";
        break;
    case Outcome::SavedWithoutBackup:
        EXPECT_EQ(result->rfind("no backup: ", 0), 0u) << *result;
        EXPECT_NE(result->find(row.reason), std::string::npos) << *result;
        EXPECT_EQ(ReadFile(arranged->real), std::string(size, 'n'));
        EXPECT_EQ(before(arranged->real + ".bak"), oldBackup);
        break;
    case Outcome::Refused:
        EXPECT_EQ(result->rfind("error: ", 0), 0u) << *result;
        EXPECT_NE(result->find(arranged->target), std::string::npos)
            << "the message names the file: " << *result;
        EXPECT_NE(result->find(row.reason), std::string::npos) << *result;
        if (regular) {
            EXPECT_EQ(ReadFile(arranged->real), oldFile);
        }
        if (backupWasThere) {
            EXPECT_EQ(ReadFile(arranged->real + ".bak"), oldBackup);
        }
        break;
    }
    EXPECT_EQ(fs::is_directory(dir.file("c.plv.bak")), std::string(row.name) == "BackupNameIsAFolder");
    EXPECT_EQ(fs::is_fifo(dir.file("c.plv")), std::string(row.name) == "NamedPipeAsTarget");
    EXPECT_EQ(fs::is_symlink(arranged->target), arranged->target != arranged->real);
    EXPECT_TRUE(temporariesIn(arranged->folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveTargetTest,
    testing::Values(SaveTargetCase{"BackupNameIsAFolder", Outcome::SavedWithoutBackup, "it is a folder"},
                    SaveTargetCase{"LinkIntoAnotherFileSystem", Outcome::Saved, ""},
                    SaveTargetCase{"WritableFileInReadOnlyFolder", Outcome::SavedWithoutBackup,
                                   "no new file"},
                    SaveTargetCase{"FullDisk", Outcome::Refused, ""},
                    SaveTargetCase{"WriteProtectedFile", Outcome::Refused, std::strerror(EACCES)},
                    SaveTargetCase{"FolderAsTarget", Outcome::Refused, "it is a folder"},
                    SaveTargetCase{"NamedPipeAsTarget", Outcome::Refused, "not a regular file"},
                    SaveTargetCase{"LinkToADevice", Outcome::Refused, "not a regular file"}),
    [](const testing::TestParamInfo<SaveTargetCase>& info) { return std::string(info.param.name); });

TEST(SaveFile, AFullDiskKeepsTheSystemsReason)
{
    TempDir dir;
    const std::string sub = dir.file("small");
    std::filesystem::create_directory(sub);
    testing_support::SmallFileSystem small(sub, 64 * 1024);
    if (!small.Mounted())
        GTEST_SKIP() << "this process may not mount a file system";
    const std::string target = sub + "/c.plv";
    WriteFile(target, kOld);
    try {
        platform::SaveFile file(target);
        file.Stream() << std::string(256 * 1024, 'n');
        file.Commit();
        FAIL() << "no error";
    } catch (const EWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot write file " + target + ": " + std::strerror(ENOSPC));
    }
    EXPECT_EQ(ReadFile(target), kOld);
}

TEST(SaveFile, ASuccessfulSaveRemovesWhatKilledSavesLeftAndNothingElse)
{
    TempDir dir;
    const std::string target = dir.file("c.plv");
    WriteFile(target, kOld);
    const std::vector<std::string> orphans = {"c.plv.Ab3xZ9.tmp", "c.plv.0a1b2c3d.tmp"};
    // Names the user may give files of their own beside the collection.
    const std::vector<std::string> kept = {"c.plv.backup", "c.plv.Ab3xZ9", "c.plv.old.tmp",
                                           "d.plv.Ab3xZ9.tmp", "c.plv.bak"};
    for (const std::string& name : orphans)
        WriteFile(dir.file(name), "PLVOR");
    for (const std::string& name : kept)
        WriteFile(dir.file(name), "mine");
    platform::SaveFile file(target);
    file.Stream() << "new";
    file.Commit();
    for (const std::string& name : orphans)
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFile(dir.file(name)), "mine") << name;
}

// A save killed at any moment leaves the file under its name, old or new, and its backup
// readable; the next save clears what the killed one left.
TEST(SaveFile, ASaveKilledAtAnyMomentLeavesTheFileUnderItsName)
{
    TempDir dir;
    const std::string target = dir.file("c.plv");
    const std::string oldContent(512 * 1024, 'o');
    const std::string newContent(512 * 1024, 'n');
    for (int round = 0; round < 12; ++round) {
        WriteFile(target, oldContent);
        WriteFile(target + ".bak", kOlder);
        const std::optional<bool> killed = testing_support::KillDuring(
            [&] {
                platform::SaveFile file(target);
                file.SetBackupName(target + ".bak");
                file.Stream() << newContent;
                file.Commit();
            },
            round * 250);
        if (!killed)
            GTEST_SKIP() << "this system cannot kill a child process";
        ASSERT_TRUE(std::filesystem::exists(target)) << "round " << round;
        const std::string now = ReadFile(target);
        EXPECT_TRUE(now == oldContent || now == newContent) << "round " << round;
        const std::string backup = ReadFile(target + ".bak");
        EXPECT_TRUE(backup == kOlder || backup == oldContent) << "round " << round;
        platform::SaveFile next(target);
        next.Stream() << "next";
        next.Commit();
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << "round " << round;
    }
}

} // namespace
