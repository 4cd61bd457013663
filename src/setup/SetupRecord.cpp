/*
 * Records which desktop places setup brought into being. Before installing, AbsentSetupPlaces
 * notes the places that are missing. Afterwards, StoreSetupMade adds those that now exist to a
 * binary value under the uninstall key. The removal reads them back with LoadSetupMade before that
 * key is deleted.
 */
#include "setup/SetupRecord.h"

#include "platform/Registry.h"
#include "platform/SetupPlaces.h"
#include "setup/TForm3.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kMadeValue = "SetupMade";

} // namespace

std::vector<std::string> AbsentSetupPlaces()
{
    std::vector<std::string> absent;
    // A place whose existence cannot be checked counts as present, so it is never recorded as made
    // by setup.
    for (const std::string& place : platform::SetupPlaces())
        if (std::error_code error; !std::filesystem::exists(place, error) && !error)
            absent.push_back(place);
    return absent;
}

void StoreSetupMade(const std::vector<std::string>& absentBefore)
{
    // Starts from the earlier record so a repeated setup keeps what an earlier one made, and skips
    // paths already listed.
    std::vector<std::string> made = LoadSetupMade();
    for (const std::string& place : absentBefore)
        if (std::error_code error;
            std::filesystem::exists(place, error) && std::find(made.begin(), made.end(), place) == made.end())
            made.push_back(place);
    // With nothing to record, the uninstall key is neither opened nor created.
    if (made.empty())
        return;
    std::string data;
    for (const std::string& place : made)
        data += place + '\0';
    if (auto key = platform::OpenRegistryKey(platform::RegistryRoot::LocalMachine, UninstallKey, true))
        key->WriteValue(kMadeValue, {platform::RegistryType::Binary, data});
}

std::vector<std::string> LoadSetupMade()
{
    const auto key = platform::OpenRegistryKey(platform::RegistryRoot::LocalMachine, UninstallKey, false);
    const auto value = key ? key->ReadValue(kMadeValue) : std::nullopt;
    std::vector<std::string> made;
    if (!value || value->type != platform::RegistryType::Binary)
        return made;
    // Splits on zero bytes and drops empty pieces, and a last path without its zero still counts:
    // "a\0\0b" yields "a" and "b".
    for (std::size_t start = 0; start < value->data.size();) {
        const std::size_t end = value->data.find('\0', start);
        const std::size_t stop = end == std::string::npos ? value->data.size() : end;
        if (stop > start)
            made.push_back(value->data.substr(start, stop - start));
        start = stop + 1;
    }
    return made;
}
