#include "platform/ProgramFolder.h"
#include "support/TestEnvironment.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::ProgramFolder;
using platform::ProgramRelativeName;

namespace {

// Runs the test with the working directory elsewhere, and puts it back afterwards.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const std::filesystem::path& folder) : m_saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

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
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(
        std::filesystem::equivalent(folder, std::filesystem::canonical("/proc/self/exe").parent_path()));
    EXPECT_EQ(platform::IconsFolder(), folder + "ICONS/");
}

TEST(ProgramRelativeName, InsideBelowAndOutsideTheProgramFolder)
{
    const std::string folder = ProgramFolder();
    const std::string parent = std::filesystem::path(folder).parent_path().parent_path().string();
    const std::string folderName = std::filesystem::path(folder).parent_path().filename().string();
    struct Case
    {
        std::string given;
        std::string expected;
    };
    const Case cases[] = {
        {folder + "links.plv", "links.plv"},
        {folder + "sub/deeper/links.plv", "sub/deeper/links.plv"},
        {folder + "sub/../links.plv", "links.plv"},
        {folder + "./Russian.lng", "Russian.lng"},
        {"/elsewhere/links.plv", "/elsewhere/links.plv"},
        {parent + "/links.plv", parent + "/links.plv"},
        // A sibling folder whose name begins like the program folder's is outside it.
        {parent + "/" + folderName + "2/links.plv", parent + "/" + folderName + "2/links.plv"},
        // The file system tells names apart by case, so this folder is another one.
        {parent + "/" + upper(folderName) + "/a.plv", parent + "/" + upper(folderName) + "/a.plv"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramRelativeName(c.given), c.expected) << c.given;
}

TEST(ProgramRelativeName, RelativeNamesAreTakenAgainstTheWorkingDirectory)
{
    {
        const WorkingDirectory inProgramFolder(ProgramFolder());
        EXPECT_EQ(ProgramRelativeName("links.plv"), "links.plv");
        EXPECT_EQ(ProgramRelativeName("sub/links.plv"), "sub/links.plv");
        EXPECT_EQ(ProgramRelativeName("../links.plv"), "../links.plv");
    }
    testing_support::TempDir elsewhere;
    const WorkingDirectory inOtherFolder(elsewhere.path());
    // Outside the program folder: the given name, unchanged.
    EXPECT_EQ(ProgramRelativeName("links.plv"), "links.plv");
    const std::filesystem::path back = std::filesystem::relative(ProgramFolder(), elsewhere.path());
    EXPECT_EQ(ProgramRelativeName((back / "links.plv").string()), "links.plv");
}
