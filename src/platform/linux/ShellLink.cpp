#include "platform/ShellLink.h"

#include "platform/Text.h"
#include "platform/linux/DesktopBridge.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/DesktopFiles.h"
#include "platform/linux/Subprocess.h"

#include <filesystem>
#include <sys/stat.h>

namespace platform {

std::string ShellLinkFile(const std::string& linkPath)
{
    constexpr std::string_view link = ".lnk";
    constexpr std::string_view entry = ".desktop";
    if (linkPath.size() >= link.size() &&
        AnsiSameText(std::string_view(linkPath).substr(linkPath.size() - link.size()), link))
        return linkPath.substr(0, linkPath.size() - link.size()) + std::string(entry);
    if (linkPath.size() >= entry.size() &&
        linkPath.compare(linkPath.size() - entry.size(), entry.size(), entry) == 0)
        return linkPath;
    return linkPath + std::string(entry);
}

bool CreateShellLink(const std::string& linkPath, const std::string& target, const std::string& description,
                     const std::string& iconPath, int /*iconIndex: a desktop entry names a picture file*/)
{
    if (!ShellLinkPathHasFolder(linkPath) || target.empty())
        return false;
    const std::string file = ShellLinkFile(linkPath);
    const std::string name = std::filesystem::path(linkPath).stem().string();
    std::string text =
        "[Desktop Entry]\nType=Application\nVersion=1.0\n" + desktop::EntryLine("Name", ToUtf8(name));
    if (!description.empty())
        text += desktop::EntryLine("Comment", ToUtf8(description));
    text += desktop::EntryLine("Exec", desktop::ExecValue({target}));
    if (const std::string icon = desktop::IconFile(iconPath); !icon.empty())
        text += desktop::EntryLine("Icon", icon);
    text += "Terminal=false\nCategories=Utility;\n";
    if (!desktop::WriteFileIfChanged(file, text, 0755))
        return false;
    // A launcher on the desktop runs only when it is executable and, for some desktops, trusted.
    struct stat info = {};
    if (::stat(file.c_str(), &info) == 0)
        ::chmod(file.c_str(), (info.st_mode & 07777) | S_IXUSR | ((info.st_mode & S_IRGRP) ? S_IXGRP : 0) |
                                  ((info.st_mode & S_IROTH) ? S_IXOTH : 0));
    RunProgram({"gio", "set", file, "metadata::trusted", "true"}, nullptr, std::chrono::seconds(5));
    return true;
}

bool DeleteShellLink(const std::string& linkPath)
{
    return ShellLinkPathHasFolder(linkPath) && desktop::RemoveFile(ShellLinkFile(linkPath));
}

} // namespace platform
