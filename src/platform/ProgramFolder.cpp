#include "platform/ProgramFolder.h"

#include "platform/FileSystem.h"

#include <filesystem>
#include <vector>

namespace platform {
namespace {

std::vector<std::string> folderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& part : folder.relative_path())
        if (!part.empty())
            names.push_back(part.string());
    return names;
}

std::string& programFolder()
{
    static std::string folder = ExecutableFolder();
    return folder;
}

} // namespace

std::string ExecutableFolder()
{
    const std::string executable = ExecutablePath();
    return executable.substr(0, executable.find_last_of(PathDelim) + 1);
}

const std::string& ProgramFolder()
{
    return programFolder();
}

void SetProgramFolder(std::string folder)
{
    if (folder.empty() || folder.back() != PathDelim)
        folder += PathDelim;
    programFolder() = std::move(folder);
}

std::string IconsFolder()
{
    return ProgramFolder() + "ICONS" + PathDelim;
}

std::string ProgramRelativeName(const std::string& fileName)
{
    namespace fs = std::filesystem;
    if (fileName.empty())
        return fileName;
    std::error_code error;
    const fs::path full = fs::absolute(fileName, error).lexically_normal();
    fs::path base = fs::absolute(ProgramFolder(), error).lexically_normal();
    if (error)
        return fileName;
    if (!base.has_filename())
        base = base.parent_path();
    if (!SameFileName(full.root_name().string(), base.root_name().string()))
        return fileName;
    const std::vector<std::string> target = folderNames(full.parent_path());
    const std::vector<std::string> from = folderNames(base);
    std::size_t common = 0;
    while (common < target.size() && common < from.size() && SameFileName(target[common], from[common]))
        ++common;
    // Only a name that climbs out of the program folder keeps its given form; two dots inside
    // a file or folder name are no step up.
    if (common < from.size())
        return fileName;
    std::string relative;
    for (std::size_t i = common; i < target.size(); ++i)
        relative += target[i] + PathDelim;
    relative += full.filename().string();
    return relative;
}

} // namespace platform
