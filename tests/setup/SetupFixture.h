#pragma once

#include "app/StartUp.h"
#include "main/MainWindowFixture.h"
#include "platform/linux/DesktopBridge.h"
#include "setup/SetupScript.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A first start in a program folder of its own, with a home of its own for the desktop's files
// (desktop folder, applications folder, autostart, MIME database).
class SetupFixture : public ProgramFixture
{
protected:
    SetupFixture()
        : m_homeVariable("HOME", m_home.path()),
          m_configVariable("XDG_CONFIG_HOME", m_home.path() / "config"),
          m_dataVariable("XDG_DATA_HOME", m_home.path() / "data")
    {
        writeLanguage("English.lng", languageEntries("en"));
    }

    std::optional<int> start(std::vector<std::string> arguments = {})
    {
        windows = std::make_unique<TProgramWindows>();
        return StartUp(nullptr, *windows, programDir().path().string(), arguments);
    }

    // Ticks the boxes given and presses OK, or presses Exit.
    static void pressOk(TForm3& setup, bool desktop = false, bool quickLaunch = false,
                        bool association = false)
    {
        setup.cbInsShortCut->setChecked(desktop);
        setup.cbInsQuick->setChecked(quickLaunch);
        setup.cbInsType->setChecked(association);
        setup.bInsOk->click();
    }
    static void pressExit(TForm3& setup) { setup.bInsExit->click(); }

    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    static std::string desktopShortcut() { return platform::desktop::DesktopFolder() + "/Кламбир.desktop"; }
    static std::string menuShortcut() { return platform::desktop::ApplicationsFolder() + "/Кламбир.desktop"; }
    // Every file below the home folder.
    std::vector<std::string> homeFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.path()))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
        return files;
    }

    // Every file and folder below the home folder, relative to it, in order.
    std::vector<std::string> homeTree() const
    {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.path()))
            entries.push_back(std::filesystem::relative(entry.path(), m_home.path()).string() +
                              (entry.is_directory() ? "/" : ""));
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    const std::filesystem::path& home() const { return m_home.path(); }

    std::unique_ptr<TProgramWindows> windows;

private:
    testing_support::TempDir m_home;
    testing_support::ScopedEnvironment m_homeVariable;
    testing_support::ScopedEnvironment m_configVariable;
    testing_support::ScopedEnvironment m_dataVariable;
};
