// The registry entries through which the program reaches the desktop, against a home of its own:
// what each write, read and deletion leaves in the desktop's folders.
#include "platform/linux/DesktopBridge.h"
#include "platform/Registry.h"
#include "platform/ShellLink.h"
#include "platform/linux/Subprocess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

using namespace platform;
using testing_support::ReadFile;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::string kMapGroups = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups";

RegistryValue text(const std::string& s)
{
    return {RegistryType::String, s + '\0'};
}

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// What the desktop's own checker says of an entry, where it is installed.
void expectValidEntry(const std::string& file)
{
    std::string complaints;
    const auto status = RunProgram({"desktop-file-validate", file}, &complaints);
    if (status) {
        EXPECT_EQ(*status, 0) << file << ": " << complaints;
    }
}

class DesktopBridge : public testing::Test
{
protected:
    DesktopBridge()
    {
        // A program folder with blanks and quotes in its name.
        std::filesystem::create_directories(m_home.path() / "my \"quoted\" prog");
        WriteFile(m_program, "");
    }

    // As the registry routines write: the key created when missing, then the value.
    static void write(RegistryRoot root, const std::string& key, const std::string& name,
                      const std::string& data)
    {
        const auto opened = OpenRegistryKey(root, key, true);
        ASSERT_TRUE(opened && opened->WriteValue(name, text(data)));
    }

    static std::optional<RegistryValue> read(RegistryRoot root, const std::string& key,
                                             const std::string& name)
    {
        const auto opened = OpenRegistryKey(root, key, false);
        return opened ? opened->ReadValue(name) : std::nullopt;
    }

    // As the registry routines delete a key: its subkeys first, then the key from its parent.
    static void deleteKey(RegistryRoot root, const std::string& path)
    {
        if (const auto key = OpenRegistryKey(root, path, false))
            for (const std::string& name : key->SubKeyNames())
                deleteKey(root, path + "\\" + name);
        const auto cut = path.rfind('\\');
        const auto parent = OpenRegistryKey(root, cut == std::string::npos ? "" : path.substr(0, cut), false);
        ASSERT_TRUE(parent);
        parent->DeleteSubKey(cut == std::string::npos ? path : path.substr(cut + 1));
    }

    std::string data(const std::string& relative) const
    {
        return (m_home.path() / ".local/share" / relative).string();
    }
    std::string config(const std::string& relative) const
    {
        return (m_home.path() / ".config" / relative).string();
    }

    TempDir m_home;
    ScopedEnvironment m_homeVariable{"HOME", m_home.path()};
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", m_home.path() / ".config"};
    ScopedEnvironment m_data{"XDG_DATA_HOME", m_home.path() / ".local/share"};
    ScopedEnvironment m_registry{"PELVOR_REGISTRY", m_home.path() / ".config/pelvor"};
    const std::string m_program = (m_home.path() / "my \"quoted\" prog/pelvor").string();
    // The program's path as an Exec line holds it.
    const std::string m_exec = "\"" + m_home.path().string() + "/my \\\\\"quoted\\\\\" prog/pelvor\"";
};

} // namespace

TEST_F(DesktopBridge, TheRunValueIsTheAutostartEntry)
{
    const std::string command = "\"" + m_program + "\"";
    const std::string entry = config("autostart/pelvor.desktop");
    EXPECT_EQ(desktop::AutostartFile(), entry);

    write(RegistryRoot::LocalMachine, kRunKey, "Pelvor", command);
    const std::string written = ReadFile(entry);
    EXPECT_NE(written.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(written.find("\nExec=" + m_exec + "\n"), std::string::npos) << written;
    EXPECT_EQ(read(RegistryRoot::LocalMachine, kRunKey, "Pelvor"), text(command));
    expectValidEntry(entry);
    // Other programs' values of the key stay in the registry alone.
    write(RegistryRoot::LocalMachine, kRunKey, "Other", "other.exe");
    EXPECT_EQ(read(RegistryRoot::LocalMachine, kRunKey, "Other"), text("other.exe"));

    // The desktop's settings may take the entry away; the value then reads as missing.
    std::filesystem::remove(entry);
    EXPECT_EQ(read(RegistryRoot::LocalMachine, kRunKey, "Pelvor"), std::nullopt);

    write(RegistryRoot::LocalMachine, kRunKey, "Pelvor", command);
    ASSERT_TRUE(exists(entry));
    EXPECT_TRUE(OpenRegistryKey(RegistryRoot::LocalMachine, kRunKey, false)->DeleteValue("Pelvor"));
    EXPECT_FALSE(exists(entry));
    EXPECT_EQ(read(RegistryRoot::LocalMachine, kRunKey, "Pelvor"), std::nullopt);

    // An entry left behind is deleted even when the registry has lost the key.
    write(RegistryRoot::LocalMachine, kRunKey, "Pelvor", command);
    std::filesystem::remove(m_home.path() / ".config/pelvor/HKEY_LOCAL_MACHINE.reg");
    const auto key = OpenRegistryKey(RegistryRoot::LocalMachine, kRunKey, false);
    ASSERT_TRUE(key);
    key->DeleteValue("Pelvor");
    EXPECT_FALSE(exists(entry));
}

TEST_F(DesktopBridge, TheAssociationIsAMimeTypeWithItsDefaultApplication)
{
    const std::string mimeApps = config("mimeapps.list");
    std::filesystem::create_directories(config(""));
    WriteFile(mimeApps,
              "[Default Applications]\ntext/html=firefox.desktop;\n\n[Added Associations]\nx/y=z.desktop;\n");

    // As setup associates the extension.
    write(RegistryRoot::ClassesRoot, ".plv", "", "linkcollection");
    write(RegistryRoot::ClassesRoot, "linkcollection", "", "Коллекция ссылок");
    write(RegistryRoot::ClassesRoot, "linkcollection\\DefaultIcon", "", m_program + ", 1");
    write(RegistryRoot::ClassesRoot, "linkcollection\\shell\\open\\command", "",
          "\"" + m_program + "\" \"%1\"");

    const std::string package = ReadFile(data("mime/packages/pelvor-collection.xml"));
    EXPECT_NE(package.find("<mime-type type=\"application/x-pelvor-collection\">"), std::string::npos);
    EXPECT_NE(package.find("<comment>Коллекция ссылок</comment>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.plv\"/>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.PLV\"/>"), std::string::npos);

    const std::string handler = ReadFile(data("applications/pelvor-linkcollection.desktop"));
    EXPECT_NE(handler.find("\nExec=" + m_exec + " %f\n"), std::string::npos) << handler;
    EXPECT_NE(handler.find("\nMimeType=application/x-pelvor-collection;\n"), std::string::npos);
    EXPECT_NE(handler.find("\nIcon=" + m_program + ".png\n"), std::string::npos);
    expectValidEntry(data("applications/pelvor-linkcollection.desktop"));

    EXPECT_EQ(ReadFile(mimeApps), "[Default Applications]\n"
                                  "application/x-pelvor-collection=pelvor-linkcollection.desktop;\n"
                                  "text/html=firefox.desktop;\n\n[Added Associations]\nx/y=z.desktop;\n");

    // The caches of the desktop, where the tools that build them are installed.
    if (exists(data("applications/mimeinfo.cache"))) {
        EXPECT_NE(ReadFile(data("applications/mimeinfo.cache"))
                      .find("application/x-pelvor-collection=pelvor-linkcollection.desktop;"),
                  std::string::npos);
    }
    const std::string globs = data("mime/globs2");
    if (exists(globs)) {
        EXPECT_NE(ReadFile(globs).find("application/x-pelvor-collection:*.plv"), std::string::npos);
    }

    // Removal deletes the extension key, in other letters: the type goes; the class stays.
    deleteKey(RegistryRoot::ClassesRoot, ".PLV");
    EXPECT_FALSE(exists(data("mime/packages/pelvor-collection.xml")));
    if (exists(globs)) {
        EXPECT_EQ(ReadFile(globs).find("pelvor"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(mimeApps), "[Default Applications]\ntext/html=firefox.desktop;\n\n"
                                  "[Added Associations]\nx/y=z.desktop;\n");
    // Nothing of the desktop names the program for a type that no file is of any more.
    EXPECT_FALSE(exists(data("applications/pelvor-linkcollection.desktop")));
    if (exists(data("applications/mimeinfo.cache"))) {
        EXPECT_EQ(ReadFile(data("applications/mimeinfo.cache")).find("pelvor"), std::string::npos);
    }
    EXPECT_EQ(read(RegistryRoot::ClassesRoot, "linkcollection", ""), text("Коллекция ссылок"));
}

TEST_F(DesktopBridge, TheShellFoldersAreTheDesktopAndTheApplicationsMenu)
{
    const std::string home = m_home.path().string();
    const struct
    {
        const char* userDirs; // nothing: no user-dirs.dirs
        std::string desktop;
    } cases[] = {
        {nullptr, home + "/Desktop"},
        {"# set by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n", home + "/Рабочий стол"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/x\"\nXDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk"},
    };
    // With xdg-user-dir where it is installed, and reading user-dirs.dirs ourselves without it.
    const std::string programs = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string noPrograms = (m_home.path() / "no programs").string();
    for (const std::string& path : {programs, noPrograms}) {
        const ScopedEnvironment searchPath("PATH", path.c_str());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.desktop + " with PATH " + path);
            std::filesystem::remove(config("user-dirs.dirs"));
            if (c.userDirs) {
                std::filesystem::create_directories(config(""));
                WriteFile(config("user-dirs.dirs"), c.userDirs);
            }
            EXPECT_EQ(read(RegistryRoot::CurrentUser, kShellFolders, "Desktop"), text(c.desktop));
        }
    }
    // Setup looks for the quick-launch key before it reads the folder.
    EXPECT_TRUE(OpenRegistryKey(RegistryRoot::CurrentUser, kMapGroups, false));
    EXPECT_EQ(read(RegistryRoot::CurrentUser, kMapGroups, "Quick Launch"),
              text(home + "/.local/share/applications"));

    const ScopedEnvironment noHome("HOME", nullptr);
    const ScopedEnvironment noData("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(read(RegistryRoot::CurrentUser, kMapGroups, "Quick Launch"), std::nullopt);
}

TEST_F(DesktopBridge, AShortcutIsAnExecutableLauncher)
{
    const std::string desktop = m_home.path().string() + "/Desktop";
    const std::string link = desktop + "/Кламбир.lnk";
    ASSERT_TRUE(CreateShellLink(link, m_program, "Кламбир v1.4", m_program, 1));
    const std::string file = desktop + "/Кламбир.desktop";
    EXPECT_EQ(ShellLinkFile(link), file);
    EXPECT_EQ(ReadFile(file),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Кламбир\nComment=Кламбир v1.4\n"
              "Exec=" +
                  m_exec + "\nIcon=" + m_program + ".png\nTerminal=false\nCategories=Utility;\n");
    struct stat info = {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    expectValidEntry(file);
    EXPECT_TRUE(DeleteShellLink(link));
    EXPECT_FALSE(exists(file));
}
