#include "settings/TovTools.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/ShellLink.h"

#include <algorithm>
#include <cstdint>

using platform::OpenRegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

constexpr std::string_view kFailedToSet = "Failed to set data for '%s'";
constexpr std::string_view kFailedToGet = "Failed to get data for '%s'";
constexpr std::string_view kInvalidType = "Invalid data type for '%s'";

[[noreturn]] void fail(std::string_view text, std::string_view name)
{
    throw ERegistryError(formatMessage(text, name));
}

RegistryValue textValue(const std::string& text)
{
    return {RegistryType::String, text + '\0'};
}

RegistryValue flagValue(bool flag)
{
    return {RegistryType::DWord, std::string(flag ? "\1\0\0\0" : "\0\0\0\0", 4)};
}

void writeValue(RegistryRoot root, const std::string& key, const std::string& name,
                const RegistryValue& value, bool create)
{
    const auto opened = OpenRegistryKey(root, key, create);
    if (opened && opened->WriteValue(name, value))
        return;
    // Where the store's file refused the change, the file and the reason are named.
    const std::string reason = platform::RegistryFailure();
    if (reason.empty())
        fail(kFailedToSet, name);
    throw ERegistryError(formatMessage(kFailedToSet, name) + ": " + reason);
}

std::optional<RegistryValue> readValue(RegistryRoot root, const std::string& key, const std::string& name)
{
    const auto opened = OpenRegistryKey(root, key, false);
    return opened ? opened->ReadValue(name) : std::nullopt;
}

void deleteKey(RegistryRoot root, std::string path)
{
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    // An empty path is the root itself, which is never meant to go.
    if (path.empty())
        return;
    // The parent deletes the whole subtree at once, the way the store does it best.
    const auto cut = path.rfind('\\');
    const std::string parentPath = cut == std::string::npos ? std::string() : path.substr(0, cut);
    if (const auto parent = OpenRegistryKey(root, parentPath, false))
        parent->DeleteSubKeyTree(cut == std::string::npos ? path : path.substr(cut + 1));
}

// The data of a REG_DWORD value of the user's root, as the system reads it into a four-byte
// number: a missing value, another type or longer data fails.
std::string readUserDWord(const std::string& key, const std::string& name)
{
    auto value = readValue(RegistryRoot::CurrentUser, key, name);
    if (!value)
        fail(kFailedToGet, name);
    if (value->type != RegistryType::DWord)
        fail(kInvalidType, name);
    if (value->data.size() > 4)
        fail(kFailedToGet, name);
    return std::move(value->data);
}

} // namespace

bool UserKeyExists(const std::string& key)
{
    return OpenRegistryKey(RegistryRoot::CurrentUser, key, false) != nullptr;
}

bool UserValueExists(const std::string& key, const std::string& name)
{
    return readValue(RegistryRoot::CurrentUser, key, name).has_value();
}

std::string ReadUserString(const std::string& key, const std::string& name)
{
    const auto value = readValue(RegistryRoot::CurrentUser, key, name);
    if (!value || value->data.empty())
        return {};
    if (value->type != RegistryType::String && value->type != RegistryType::ExpandString)
        fail(kInvalidType, name);
    return value->data.substr(0, value->data.find('\0'));
}

void WriteUserString(const std::string& key, const std::string& name, const std::string& text)
{
    writeValue(RegistryRoot::CurrentUser, key, name, textValue(text), false);
}

bool ReadUserFlag(const std::string& key, const std::string& name)
{
    const std::string data = readUserDWord(key, name);
    return std::any_of(data.begin(), data.end(), [](char byte) { return byte != 0; });
}

void WriteUserFlag(const std::string& key, const std::string& name, bool flag)
{
    writeValue(RegistryRoot::CurrentUser, key, name, flagValue(flag), true);
}

int ReadUserInteger(const std::string& key, const std::string& name)
{
    const std::string data = readUserDWord(key, name);
    // Little-endian, as the registry keeps a REG_DWORD; shorter data is zero-extended.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < data.size(); ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

void WriteUserInteger(const std::string& key, const std::string& name, int number)
{
    const auto bits = static_cast<std::uint32_t>(number);
    std::string data(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    writeValue(RegistryRoot::CurrentUser, key, name, {RegistryType::DWord, data}, true);
}

void WriteMachineString(const std::string& key, const std::string& name, const std::string& text)
{
    writeValue(RegistryRoot::LocalMachine, key, name, textValue(text), true);
}

void DeleteMachineValue(const std::string& key, const std::string& name)
{
    if (const auto opened = OpenRegistryKey(RegistryRoot::LocalMachine, key, false))
        opened->DeleteValue(name);
}

void DeleteClassesKey(const std::string& key)
{
    deleteKey(RegistryRoot::ClassesRoot, key);
}

void DeleteUserKey(const std::string& key)
{
    deleteKey(RegistryRoot::CurrentUser, key);
}

void DeleteMachineKey(const std::string& key)
{
    deleteKey(RegistryRoot::LocalMachine, key);
}

void CreateUserKey(const std::string& key)
{
    if (!OpenRegistryKey(RegistryRoot::CurrentUser, key, true))
        throw ERegistryError(formatMessage("Failed to create key %s", key));
}

void AssociateExtension(const std::string& extension, const std::string& className,
                        const std::string& description, const std::string& programPath)
{
    const auto write = [](const std::string& key, const std::string& text) {
        writeValue(RegistryRoot::ClassesRoot, key, std::string(), textValue(text), true);
    };
    write('.' + extension, className);
    write(className, description);
    write(className + "\\DefaultIcon", programPath + ", 1");
    write(className + "\\shell\\open\\command", '"' + programPath + "\" \"%1\"");
}

std::string ShortcutPath(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    std::string path = folder;
    if (path.back() != platform::PathDelim)
        path += platform::PathDelim;
    return path + "Кламбир.lnk";
}

void CreateShortcut(const std::string& folder, const std::string& programPath)
{
    const std::string path = ShortcutPath(folder);
    if (!path.empty())
        platform::CreateShellLink(path, programPath, "Кламбир v1.4", programPath, 1);
}

void DeleteShortcut(const std::string& folder)
{
    const std::string path = ShortcutPath(folder);
    if (!path.empty())
        platform::DeleteShellLink(path);
}
