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

// While an object of this class lives, the changes this thread makes to the registry are made
// at once as far as every reader of this thread sees them, and written to the stores when it
// ends: each store's file once, rather than once for each change (on a system whose registry is
// no file of the program's, each change is made at once as always). The changes are made again,
// under the store's lock, on what the store holds by then, so the changes of other programs
// made meanwhile stay. Batches inside a batch are part of it.
class RegistryWriteBatch
{
public:
    RegistryWriteBatch();
    // Writes what Commit has not written; a failure is then not reported.
    ~RegistryWriteBatch();
    RegistryWriteBatch(const RegistryWriteBatch&) = delete;
    RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;

    // Writes the changes; raises ERegistryError naming each store's file that could not be
    // written and why (the other stores are written).
    void Commit();

private:
    bool m_outermost;
};

// Why the last change of this thread was refused when its store could not be written: the
// store's file and the system's reason; empty when the registry gave no reason (a missing key).
std::string RegistryFailure();

// A registry store's file with lines that cannot be read (a line edited by hand) is made
// readable again: the file as it was is kept beside it, "<file>.damaged" (or "<file>.damaged.2"
// and on where that name holds another file), and the file then holds every key and value that
// could be read. What happened, for the user to be told once; nothing when the file reads as a
// whole, is missing, or cannot be repaired (it is left as it was, and its reading raises as
// before). A system whose registry is no file of the program's never needs this.
struct RegistryRepair
{
    std::string file;
    std::string keptAs;
    // "line 7: <reason>", one for each line left out.
    std::vector<std::string> leftOut;
};
std::optional<RegistryRepair> RepairRegistryStore(RegistryRoot root);

// Takes away what the registry store itself keeps beside the keys once it holds nothing of a
// root: on Linux the file of a root without keys or values, the files that guard changes, and
// the store's folder when that is left empty. Nothing to do where the system keeps the registry.
void TidyRegistryStore();

} // namespace platform
