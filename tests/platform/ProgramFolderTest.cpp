/*
 * Tests for ProgramFolder, IconsFolder and ProgramRelativeName. ProgramFolder must equal the
 * running executable's folder with one separator appended. ProgramRelativeName must strip that
 * folder from names inside it, after resolving "." and ".." steps, and return every other name
 * unchanged. Relative inputs are taken against the current directory, which the WorkingDirectory
 * helper switches for the length of a scope.
 */
#include "platform/ProgramFolder.h"
#include "platform/FileSystem.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>

using platform::ProgramFolder;
using platform::ProgramRelativeName;

namespace {

// Runs the test with the working directory elsewhere, and puts it back afterwards.
class WorkingDirectory
{
public:
    // The current directory is saved before it changes, so the destructor can restore it even when
    // a failed ASSERT returns from the test early.
    explicit WorkingDirectory(const std::filesystem::path& folder) : m_saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

// One separator held as a string, so paths can be joined with + on any platform.
const std::string kSep(1, platform::PathDelim);

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(ProgramFolder, IsTheExecutablesFolderWithATrailingSeparator)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), platform::PathDelim);
    EXPECT_EQ(folder,
              std::filesystem::path(testing_support::RunningExecutable()).parent_path().string() + kSep);
    EXPECT_EQ(platform::IconsFolder(), folder + "ICONS" + kSep);
}

TEST(ProgramRelativeName, InsideBelowAndOutsideTheProgramFolder)
{
    const std::string folder = ProgramFolder();
    // folder ends with a separator, so the first parent_path only drops the empty last element,
    // and the second steps out of the program folder. For example, "/opt/app/" gives parent "/opt"
    // and folderName "app".
    const std::string parent = std::filesystem::path(folder).parent_path().parent_path().string();
    const std::string folderName = std::filesystem::path(folder).parent_path().filename().string();
    struct Case
    {
        std::string given;
        std::string expected;
    };
    // A name inside the folder loses the folder prefix after "." and ".." are resolved, so
    // "sub/../links.plv" gives "links.plv". The folder must match as a whole name, so a sibling
    // named folderName + "2" stays unchanged. An empty name stays empty.
    const Case cases[] = {
        {folder + "links.plv", "links.plv"},
        {folder + "sub" + kSep + "deeper" + kSep + "links.plv", "sub" + kSep + "deeper" + kSep + "links.plv"},
        {folder + "sub" + kSep + ".." + kSep + "links.plv", "links.plv"},
        {folder + "." + kSep + "Russian.lng", "Russian.lng"},
        // Two dots inside a name are no step up.
        {folder + "Eng..lish.lng", "Eng..lish.lng"},
        {folder + "..sub" + kSep + "a..plv", "..sub" + kSep + "a..plv"},
        {kSep + "elsewhere" + kSep + "links.plv", kSep + "elsewhere" + kSep + "links.plv"},
        {parent + kSep + "links.plv", parent + kSep + "links.plv"},
        // A sibling folder whose name begins like the program folder's is outside it.
        {parent + kSep + folderName + "2" + kSep + "links.plv",
         parent + kSep + folderName + "2" + kSep + "links.plv"},
        // Where the file system tells names apart by case, this folder is another one.
        {parent + kSep + upper(folderName) + kSep + "a.plv",
         testing_support::FileNamesAreCaseSensitive() ? parent + kSep + upper(folderName) + kSep + "a.plv"
                                                      : "a.plv"},
        {"", ""},
    };
    // The given name is streamed with each failure so the failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(ProgramRelativeName(c.given), c.expected) << c.given;
}

TEST(ProgramRelativeName, RelativeNamesAreTakenAgainstTheWorkingDirectory)
{
    {
        // The inner block restores the working directory before the second part of the test
        // begins.
        const WorkingDirectory inProgramFolder(ProgramFolder());
        EXPECT_EQ(ProgramRelativeName("links.plv"), "links.plv");
        EXPECT_EQ(ProgramRelativeName("sub" + kSep + "links.plv"), "sub" + kSep + "links.plv");
        // From the program folder, "../links.plv" leads outside it, so the name comes back exactly
        // as given, not made absolute.
        EXPECT_EQ(ProgramRelativeName(".." + kSep + "links.plv"), ".." + kSep + "links.plv");
    }
    testing_support::TempDir elsewhere;
    // Declared after elsewhere, so it is destroyed first and the working directory leaves the
    // temporary folder before that folder is removed.
    const WorkingDirectory inOtherFolder(elsewhere.path());
    // Outside the program folder: the given name, unchanged.
    EXPECT_EQ(ProgramRelativeName("links.plv"), "links.plv");
    // back leads from the temporary folder to the program folder, so back / "links.plv" names a
    // file inside it by a relative path that ProgramRelativeName must still recognise.
    const std::filesystem::path back = std::filesystem::relative(ProgramFolder(), elsewhere.path());
    EXPECT_EQ(ProgramRelativeName((back / "links.plv").string()), "links.plv");
}
