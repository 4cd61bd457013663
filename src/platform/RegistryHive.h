#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The keys and values of one registry root in memory, and their REGEDIT4 text: the format that
// regedit exports and imports, so a person can read the file and the system can take it in.
class RegistryHive
{
public:
    // Windows refuses longer key names and deeper paths; keeping to its limits lets the
    // emulated store behave like the real one, and bounds every walk over a damaged file.
    static constexpr std::size_t kMaxKeyNameLength = 255;
    static constexpr std::size_t kMaxKeyDepth = 512;

    class Key
    {
    public:
        explicit Key(std::string name) : m_name(std::move(name)) {}
        // A deep copy: the key, its values and every key below it.
        std::unique_ptr<Key> Copy() const;

        const std::string& Name() const { return m_name; }

        const RegistryValue* FindValue(std::string_view name) const;
        // False when the name cannot be stored (it holds a line break).
        bool SetValue(std::string_view name, const RegistryValue& value);
        bool DeleteValue(std::string_view name);
        // Values in the order they were first written.
        std::vector<std::pair<std::string, const RegistryValue*>> Values() const;

        Key* FindSubKey(std::string_view name) const;
        Key& AddSubKey(std::string_view name);
        bool DeleteSubKey(std::string_view name);
        // Subkeys in the registry's order: by name, without regard to case.
        std::vector<const Key*> SubKeys() const;
        bool HasSubKeys() const { return !m_subKeys.empty(); }

    private:
        struct NamedValue
        {
            std::string name;
            RegistryValue value;
            std::uint64_t order;
        };

        std::string m_name;
        std::uint64_t m_nextOrder = 0;
        std::map<std::string, NamedValue> m_values;
        std::map<std::string, std::unique_ptr<Key>> m_subKeys;
    };

    explicit RegistryHive(RegistryRoot root) : m_root(root), m_rootKey(std::string(RegistryRootName(root))) {}

    RegistryHive(RegistryHive&&) = default;
    RegistryHive& operator=(RegistryHive&&) = default;
    // Another hive of the same keys and values, to change without touching this one.
    RegistryHive Copy() const;

    RegistryRoot Root() const { return m_root; }
    Key& RootKey() { return m_rootKey; }
    const Key& RootKey() const { return m_rootKey; }

    // The key at a "\"-separated path below the root; nothing when it is missing or the path
    // is not a valid key path.
    Key* FindKey(std::string_view path);
    const Key* FindKey(std::string_view path) const;
    // Finds or creates the key and any missing keys above it; nothing when the path is invalid.
    Key* CreateKey(std::string_view path);

    // Reads REGEDIT4 text; raises ERegistryError naming `fileName` and the line when the text
    // cannot be read as a file of this root.
    static RegistryHive Parse(std::string_view text, RegistryRoot root, const std::string& fileName);
    // Reads what can be read of a text damaged in places: a line that cannot be read, and the
    // values of a [key] line that cannot, are left out and described in `leftOut` ("line 7:
    // <reason>"). A text that does not begin with REGEDIT4 is no registry file and raises as
    // Parse does.
    static RegistryHive ParseKeepingWhatReads(std::string_view text, RegistryRoot root,
                                              const std::string& fileName, std::vector<std::string>& leftOut);
    // How many texts Parse has read while the program runs; a store that reads its files again
    // only when they change keeps this low.
    static std::uint64_t Parses();
    std::string Format() const;

    // The components of a key path, or nothing when the path is not valid.
    static std::optional<std::vector<std::string_view>> SplitKeyPath(std::string_view path);

private:
    static RegistryHive parse(std::string_view text, RegistryRoot root, const std::string& fileName,
                              std::vector<std::string>* leftOut);

    RegistryRoot m_root;
    Key m_rootKey;
};

} // namespace platform
