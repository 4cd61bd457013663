#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The settings key as the options panel reads and writes it. The options controls hold the
// settings while the program runs; this part knows the values of the key, their order and
// types, and how the file mask list follows the mask text, without any widget.

// The eight flags, in the order in which they are loaded.
enum class SettingsFlag {
    AutoRun,
    RunMinimize,
    OpenLastFile,
    ClipboardHook,
    ClipboardHookHTTP,
    ClipboardHookFTP,
    ClipboardHookMailTo,
    ClipboardHookFiles,
};
inline constexpr std::size_t SettingsFlagCount = 8;

// The registry value name of a flag.
const char* SettingsFlagName(SettingsFlag flag);
// The state a flag's control has before any value is loaded.
bool SettingsFlagInitial(SettingsFlag flag);

inline constexpr const char* SettingsMaskName = "ClipboardHookFilesMask";
inline constexpr const char* SettingsMaskInitial = "*.html;*.htm;*.asp;*.php3";

// What the settings key holds: a flag or the mask only where the key holds it. A value that
// is stored with a type the program never writes is left out and its failure text is kept.
struct StoredSettings
{
    std::array<std::optional<bool>, SettingsFlagCount> flags;
    // Read only when ClipboardHookFiles exists; the empty text when the mask value is missing.
    std::optional<std::string> mask;
    std::vector<std::string> failures;

    const std::optional<bool>& flag(SettingsFlag which) const
    {
        return flags[static_cast<std::size_t>(which)];
    }
};

// Reads the values of the settings key that exist. A registry file that cannot be read at all
// raises its error; a value of the wrong type only adds to `failures`.
StoredSettings ReadStoredSettings();

// A text value of the settings key ("LastFile", "Language"); the empty text when it is missing,
// and also when it has a type the program never writes, whose failure text goes to `failures`.
std::string ReadStoredText(const std::string& name, std::vector<std::string>& failures);

// Everything SaveSettings writes.
struct SettingsToSave
{
    std::array<bool, SettingsFlagCount> flags{};
    std::string mask;
    std::string language;
    std::string lastFile;
};

// Creates the settings key when it is missing ("Failed to create key %s" when refused, and
// nothing is written), then writes RunMinimize, AutoRun, OpenLastFile, the four clipboard
// kinds' flags in their order, ClipboardHookFiles, the mask, Language and LastFile.
void WriteSettings(const SettingsToSave& settings);

// The file mask list of a mask text: the entries between the ";", each exactly as typed,
// empty ones included; a ";" at the end gives an empty last entry; the empty text, no entry.
std::vector<std::string> SplitFileMasks(const std::string& mask);

// The autorun entry: a text value under the machine's Run key, the program file in quotes.
inline constexpr const char* AutoRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* AutoRunValueName = "Pelvor";
// Writes the entry for `programFile` when `on`, deletes it otherwise.
void SetAutoRunEntry(bool on, const std::string& programFile);

// The main window as the user left it: the client area's place and size, whether it was
// maximised (then the place and size it goes back to), and the width of the tree's side of the
// splitter. Kept under value names of their own beside the settings.
struct TWindowPlacement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    int splitter = 0;
};
inline constexpr const char* WindowLeftName = "WindowLeft";
inline constexpr const char* WindowTopName = "WindowTop";
inline constexpr const char* WindowWidthName = "WindowWidth";
inline constexpr const char* WindowHeightName = "WindowHeight";
inline constexpr const char* WindowMaximizedName = "WindowMaximized";
inline constexpr const char* SplitterPositionName = "SplitterPosition";

// The stored placement, or none when any of its values is missing, of another type, or gives
// no window (a size of zero or less): an older settings key gives none.
std::optional<TWindowPlacement> ReadWindowPlacement();
// Writes every value of the placement; the settings key is created when missing.
void WriteWindowPlacement(const TWindowPlacement& placement);
