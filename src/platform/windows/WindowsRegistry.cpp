#include "platform/Registry.h"

#include <windows.h>

#include <climits>

// The system's registry through its ANSI routines: names and texts go in and come out in the
// ANSI code page, and the system converts them to and from the Unicode it stores.
namespace platform {
namespace {

HKEY rootHandle(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
        return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
        return HKEY_LOCAL_MACHINE;
    }
    return nullptr;
}

// A name the system would read only up to a zero byte names another value; it names none.
bool usableName(std::string_view name)
{
    return name.find('\0') == std::string_view::npos;
}

class WindowsKey : public RegistryKey
{
public:
    explicit WindowsKey(HKEY key) : m_key(key) {}
    ~WindowsKey() override { ::RegCloseKey(m_key); }
    WindowsKey(const WindowsKey&) = delete;
    WindowsKey& operator=(const WindowsKey&) = delete;

    std::optional<RegistryValue> ReadValue(std::string_view name) override
    {
        if (!usableName(name))
            return std::nullopt;
        const std::string valueName(name);
        DWORD type = REG_NONE;
        DWORD size = 0;
        LSTATUS status = ::RegQueryValueExA(m_key, valueName.c_str(), nullptr, &type, nullptr, &size);
        std::string data;
        // The size can change between the two calls when another program writes the value.
        while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
            if (status == ERROR_MORE_DATA && size <= data.size())
                size = static_cast<DWORD>(data.size() * 2 + 16);
            data.resize(size);
            size = static_cast<DWORD>(data.size());
            status = ::RegQueryValueExA(m_key, valueName.c_str(), nullptr, &type,
                                        reinterpret_cast<BYTE*>(data.data()), &size);
            if (status == ERROR_SUCCESS) {
                data.resize(size);
                return RegistryValue{static_cast<RegistryType>(type), data};
            }
        }
        return std::nullopt;
    }

    bool WriteValue(std::string_view name, const RegistryValue& value) override
    {
        if (!usableName(name) || value.data.size() > static_cast<std::size_t>(UINT_MAX))
            return false;
        return ::RegSetValueExA(m_key, std::string(name).c_str(), 0, static_cast<DWORD>(value.type),
                                reinterpret_cast<const BYTE*>(value.data.data()),
                                static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
    }

    bool DeleteValue(std::string_view name) override
    {
        return usableName(name) && ::RegDeleteValueA(m_key, std::string(name).c_str()) == ERROR_SUCCESS;
    }

    std::vector<std::string> SubKeyNames() override
    {
        std::vector<std::string> names;
        DWORD count = 0;
        DWORD longest = 0;
        if (::RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return names;
        // The longest name counts Unicode letters; in a multi-byte code page a letter may take two bytes.
        std::string buffer(static_cast<std::size_t>(longest) * 2 + 1, '\0');
        for (DWORD index = 0;; ++index) {
            DWORD length = static_cast<DWORD>(buffer.size());
            const LSTATUS status =
                ::RegEnumKeyExA(m_key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            // A name that does not fit or cannot be fetched is passed over.
            if (status == ERROR_SUCCESS)
                names.emplace_back(buffer.data(), length);
        }
        return names;
    }

    bool HasValues() override
    {
        DWORD count = 0;
        return ::RegQueryInfoKeyA(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                  nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
               count > 0;
    }

    bool DeleteSubKey(std::string_view name) override
    {
        return usableName(name) && !name.empty() &&
               ::RegDeleteKeyA(m_key, std::string(name).c_str()) == ERROR_SUCCESS;
    }

    bool DeleteSubKeyTree(std::string_view name) override
    {
        if (!usableName(name) || name.empty())
            return false;
        const std::string subKey(name);
        HKEY child = nullptr;
        if (::RegOpenKeyExA(m_key, subKey.c_str(), 0, KEY_ALL_ACCESS, &child) == ERROR_SUCCESS) {
            WindowsKey opened(child);
            const std::vector<std::string> names = opened.SubKeyNames();
            for (std::size_t i = names.size(); i-- > 0;)
                opened.DeleteSubKeyTree(names[i]);
        }
        return ::RegDeleteKeyA(m_key, subKey.c_str()) == ERROR_SUCCESS;
    }

private:
    HKEY m_key;
};

} // namespace

std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, std::string_view path, bool create)
{
    if (!usableName(path))
        return nullptr;
    const std::string subKey(path);
    HKEY key = nullptr;
    const LSTATUS status =
        create ? ::RegCreateKeyExA(rootHandle(root), subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, &key, nullptr)
               : ::RegOpenKeyExA(rootHandle(root), subKey.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<WindowsKey>(key);
}

RegistryWriteBatch::RegistryWriteBatch() : m_outermost(false) {}

RegistryWriteBatch::~RegistryWriteBatch() = default;

void RegistryWriteBatch::Commit() {}

std::string RegistryFailure()
{
    return {};
}

std::optional<RegistryRepair> RepairRegistryStore(RegistryRoot)
{
    return std::nullopt;
}

void TidyRegistryStore()
{
    // The system keeps the registry; there is nothing of the store's own to take away.
}

} // namespace platform
