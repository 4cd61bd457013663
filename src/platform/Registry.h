#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The registry: keys below three roots, each key holding named values of a type and their bytes.
// A value's data is kept exactly as the system keeps it: a text includes its terminating zero
// byte when the writer gave one, a number is four bytes, least significant first.
namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

// The system's type numbers, so every other number a value may carry passes through unchanged.
enum class RegistryType : std::uint32_t {
    None = 0,
    String = 1,
    ExpandString = 2,
    Binary = 3,
    DWord = 4,
    MultiString = 7,
};

struct RegistryValue
{
    RegistryType type = RegistryType::None;
    std::string data;

    bool operator==(const RegistryValue&) const = default;
};

// The root's name as the registry spells it, such as "HKEY_CURRENT_USER".
std::string_view RegistryRootName(RegistryRoot root);

// One open key. Names of keys and values compare without regard to case. The key is closed
// when the object goes; every operation may fail, and reports failure in its result rather than
// by raising, except that a registry store that cannot be read at all raises ERegistryError.
class RegistryKey
{
public:
    virtual ~RegistryKey() = default;

    // The value of that name (the empty name is the key's default value), or nothing when the
    // key has no such value.
    virtual std::optional<RegistryValue> ReadValue(std::string_view name) = 0;

    virtual bool WriteValue(std::string_view name, const RegistryValue& value) = 0;

    // False when the value is missing or cannot be deleted.
    virtual bool DeleteValue(std::string_view name) = 0;

    // The names of the key's direct subkeys, in the registry's enumeration order.
    virtual std::vector<std::string> SubKeyNames() = 0;

    // Whether the key holds any value, its default value included.
    virtual bool HasValues() = 0;

    // Deletes a direct subkey that has no subkeys of its own.
    virtual bool DeleteSubKey(std::string_view name) = 0;

    // Deletes a direct subkey with every key below it, depth first; a key below it that cannot
    // be deleted is passed over. False when the subkey is missing or stays.
    virtual bool DeleteSubKeyTree(std::string_view name) = 0;
};

// Opens the key at `path` below `root`, "\"-separated, without a leading "\"; the empty path is
// the root itself. With `create`, a missing key is created first, with any missing keys above it.
// Gives nothing when the key is missing (and not to be created) or cannot be opened or created.
std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, std::string_view path, bool create);

// Takes away what the registry store itself keeps beside the keys once it holds nothing of a
// root: on Linux the file of a root without keys or values, the files that guard changes, and
// the store's folder when that is left empty. Nothing to do where the system keeps the registry.
void TidyRegistryStore();

} // namespace platform
