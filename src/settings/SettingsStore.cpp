#include "settings/SettingsStore.h"

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <algorithm>

namespace {

struct FlagEntry
{
    const char* name;
    bool initial;
};

constexpr std::array<FlagEntry, SettingsFlagCount> kFlags = {{
    {"AutoRun", false},
    {"RunMinimize", false},
    {"OpenLastFile", true},
    {"ClipboardHook", true},
    {"ClipboardHookHTTP", true},
    {"ClipboardHookFTP", true},
    {"ClipboardHookMailTo", true},
    {"ClipboardHookFiles", true},
}};

// The order of the writes: RunMinimize comes first.
constexpr std::array<SettingsFlag, SettingsFlagCount> kWriteOrder = {
    SettingsFlag::RunMinimize,         SettingsFlag::AutoRun,
    SettingsFlag::OpenLastFile,        SettingsFlag::ClipboardHook,
    SettingsFlag::ClipboardHookHTTP,   SettingsFlag::ClipboardHookFTP,
    SettingsFlag::ClipboardHookMailTo, SettingsFlag::ClipboardHookFiles,
};

const FlagEntry& entry(SettingsFlag flag)
{
    return kFlags[static_cast<std::size_t>(flag)];
}

// A value of a type the program does not write fails its read; the read of the whole file
// failing is another matter and goes on to the caller.
template <typename Read>
auto readValue(Read read, std::vector<std::string>& failures) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const ERegistryError& error) {
        failures.emplace_back(error.what());
        return std::nullopt;
    }
}

} // namespace

const char* SettingsFlagName(SettingsFlag flag)
{
    return entry(flag).name;
}

bool SettingsFlagInitial(SettingsFlag flag)
{
    return entry(flag).initial;
}

StoredSettings ReadStoredSettings()
{
    StoredSettings stored;
    for (std::size_t i = 0; i < SettingsFlagCount; ++i) {
        const std::string name = kFlags[i].name;
        if (!UserValueExists(SettingsKey, name))
            continue;
        stored.flags[i] = readValue([&] { return ReadUserFlag(SettingsKey, name); }, stored.failures);
    }
    // The mask follows only a stored files flag; without it a stored mask is passed over.
    if (UserValueExists(SettingsKey, SettingsFlagName(SettingsFlag::ClipboardHookFiles)))
        stored.mask =
            readValue([] { return ReadUserString(SettingsKey, SettingsMaskName); }, stored.failures);
    return stored;
}

std::string ReadStoredText(const std::string& name, std::vector<std::string>& failures)
{
    return readValue([&] { return ReadUserString(SettingsKey, name); }, failures).value_or(std::string());
}

void WriteSettings(const SettingsToSave& settings)
{
    // One write of the settings file for all of them; a failure part-way still writes the
    // values before it.
    platform::RegistryWriteBatch batch;
    if (!UserKeyExists(SettingsKey))
        CreateUserKey(SettingsKey);
    for (SettingsFlag flag : kWriteOrder)
        WriteUserFlag(SettingsKey, SettingsFlagName(flag), settings.flags[static_cast<std::size_t>(flag)]);
    WriteUserString(SettingsKey, SettingsMaskName, settings.mask);
    WriteUserString(SettingsKey, "Language", settings.language);
    WriteUserString(SettingsKey, "LastFile", settings.lastFile);
    batch.Commit();
}

std::vector<std::string> SplitFileMasks(const std::string& mask)
{
    std::vector<std::string> masks;
    if (mask.empty())
        return masks;
    std::size_t start = 0;
    // The text with one ";" appended: every ";" ends an entry, so a ";" at the end of the
    // mask itself leaves one empty entry after it.
    for (;;) {
        const std::size_t end = mask.find(';', start);
        if (end == std::string::npos) {
            masks.push_back(mask.substr(start));
            return masks;
        }
        masks.push_back(mask.substr(start, end - start));
        start = end + 1;
    }
}

void SetAutoRunEntry(bool on, const std::string& programFile)
{
    if (on)
        WriteMachineString(AutoRunKey, AutoRunValueName, '"' + programFile + '"');
    else
        DeleteMachineValue(AutoRunKey, AutoRunValueName);
}

std::optional<TWindowPlacement> ReadWindowPlacement()
{
    std::vector<std::string> failures;
    const auto number = [&failures](const char* name) -> std::optional<int> {
        if (!UserValueExists(SettingsKey, name))
            return std::nullopt;
        return readValue([name] { return ReadUserInteger(SettingsKey, name); }, failures);
    };
    const std::optional<int> left = number(WindowLeftName);
    const std::optional<int> top = number(WindowTopName);
    const std::optional<int> width = number(WindowWidthName);
    const std::optional<int> height = number(WindowHeightName);
    const std::optional<int> splitter = number(SplitterPositionName);
    std::optional<bool> maximized;
    if (UserValueExists(SettingsKey, WindowMaximizedName))
        maximized = readValue([] { return ReadUserFlag(SettingsKey, WindowMaximizedName); }, failures);
    if (!left || !top || !width || !height || !splitter || !maximized || *width <= 0 || *height <= 0)
        return std::nullopt;
    return TWindowPlacement{*left, *top, *width, *height, *maximized, std::max(0, *splitter)};
}

void WriteWindowPlacement(const TWindowPlacement& placement)
{
    platform::RegistryWriteBatch batch;
    if (!UserKeyExists(SettingsKey))
        CreateUserKey(SettingsKey);
    WriteUserInteger(SettingsKey, WindowLeftName, placement.left);
    WriteUserInteger(SettingsKey, WindowTopName, placement.top);
    WriteUserInteger(SettingsKey, WindowWidthName, placement.width);
    WriteUserInteger(SettingsKey, WindowHeightName, placement.height);
    WriteUserFlag(SettingsKey, WindowMaximizedName, placement.maximized);
    WriteUserInteger(SettingsKey, SplitterPositionName, placement.splitter);
    batch.Commit();
}
