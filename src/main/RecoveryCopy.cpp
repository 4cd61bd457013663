#include "main/RecoveryCopy.h"

#include "platform/Text.h"

#include <filesystem>

std::string RecoveryFileName(const std::string& collection, const std::string& untitledFolder)
{
    if (collection.empty())
        return untitledFolder.empty()
                   ? std::string()
                   : (std::filesystem::path(untitledFolder) / "Untitled.unsaved.plv").string();
    std::filesystem::path path(collection);
    std::string name = path.filename().string();
    if (name.size() > 4 && platform::AnsiUpperCase(name.substr(name.size() - 4)) == ".PLV")
        name.erase(name.size() - 4);
    return (path.parent_path() / (name + ".unsaved.plv")).string();
}
