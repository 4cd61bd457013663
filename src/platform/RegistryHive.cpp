#include "platform/RegistryHive.h"

#include "platform/Text.h"

#include <algorithm>

namespace platform {
namespace {

std::string fold(std::string_view name)
{
    return AnsiUpperCase(name);
}

bool holdsLineBreak(std::string_view name)
{
    return name.find_first_of("\r\n") != std::string_view::npos;
}

// The system's limit counts letters, and a letter may take several bytes of UTF-8.
bool tooLongForKeyName(std::string_view name)
{
    return name.size() > RegistryHive::kMaxKeyNameLength &&
           DecodeText(name).size() > RegistryHive::kMaxKeyNameLength;
}

} // namespace

std::string_view RegistryRootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    }
    return {};
}

const RegistryValue* RegistryHive::Key::FindValue(std::string_view name) const
{
    const auto it = m_values.find(fold(name));
    return it == m_values.end() ? nullptr : &it->second.value;
}

bool RegistryHive::Key::SetValue(std::string_view name, const RegistryValue& value)
{
    if (holdsLineBreak(name))
        return false;
    auto [it, added] = m_values.try_emplace(fold(name), NamedValue{std::string(name), value, m_nextOrder});
    if (added)
        ++m_nextOrder;
    else
        it->second.value = value; // the name keeps the spelling it was created with
    return true;
}

bool RegistryHive::Key::DeleteValue(std::string_view name)
{
    return m_values.erase(fold(name)) > 0;
}

std::vector<std::pair<std::string, const RegistryValue*>> RegistryHive::Key::Values() const
{
    std::vector<const NamedValue*> ordered;
    ordered.reserve(m_values.size());
    for (const auto& [folded, named] : m_values)
        ordered.push_back(&named);
    std::sort(ordered.begin(), ordered.end(),
              [](const NamedValue* a, const NamedValue* b) { return a->order < b->order; });
    std::vector<std::pair<std::string, const RegistryValue*>> result;
    result.reserve(ordered.size());
    for (const NamedValue* named : ordered)
        result.emplace_back(named->name, &named->value);
    return result;
}

RegistryHive::Key* RegistryHive::Key::FindSubKey(std::string_view name) const
{
    const auto it = m_subKeys.find(fold(name));
    return it == m_subKeys.end() ? nullptr : it->second.get();
}

RegistryHive::Key& RegistryHive::Key::AddSubKey(std::string_view name)
{
    auto& slot = m_subKeys[fold(name)];
    if (!slot)
        slot = std::make_unique<Key>(std::string(name));
    return *slot;
}

bool RegistryHive::Key::DeleteSubKey(std::string_view name)
{
    return m_subKeys.erase(fold(name)) > 0;
}

std::vector<const RegistryHive::Key*> RegistryHive::Key::SubKeys() const
{
    std::vector<const Key*> result;
    result.reserve(m_subKeys.size());
    for (const auto& [folded, key] : m_subKeys)
        result.push_back(key.get());
    return result;
}

std::optional<std::vector<std::string_view>> RegistryHive::SplitKeyPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (path.empty())
        return parts;
    while (true) {
        const auto end = path.find('\\');
        const std::string_view part = path.substr(0, end);
        if (part.empty() || tooLongForKeyName(part) || holdsLineBreak(part))
            return std::nullopt;
        parts.push_back(part);
        if (parts.size() > kMaxKeyDepth)
            return std::nullopt;
        if (end == std::string_view::npos)
            return parts;
        path.remove_prefix(end + 1);
    }
}

std::unique_ptr<RegistryHive::Key> RegistryHive::Key::Copy() const
{
    // Iterative: a damaged or hostile file may nest keys as deep as the depth limit allows.
    auto top = std::make_unique<Key>(m_name);
    std::vector<std::pair<const Key*, Key*>> pending = {{this, top.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->m_nextOrder = from->m_nextOrder;
        to->m_values = from->m_values;
        for (const auto& [folded, subKey] : from->m_subKeys) {
            auto& slot = to->m_subKeys[folded];
            slot = std::make_unique<Key>(subKey->m_name);
            pending.emplace_back(subKey.get(), slot.get());
        }
    }
    return top;
}

RegistryHive RegistryHive::Copy() const
{
    RegistryHive copy(m_root);
    std::unique_ptr<Key> root = m_rootKey.Copy();
    copy.m_rootKey = std::move(*root);
    return copy;
}

const RegistryHive::Key* RegistryHive::FindKey(std::string_view path) const
{
    return const_cast<RegistryHive*>(this)->FindKey(path);
}

RegistryHive::Key* RegistryHive::FindKey(std::string_view path)
{
    const auto parts = SplitKeyPath(path);
    if (!parts)
        return nullptr;
    Key* key = &m_rootKey;
    for (std::string_view part : *parts) {
        key = key->FindSubKey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryHive::Key* RegistryHive::CreateKey(std::string_view path)
{
    const auto parts = SplitKeyPath(path);
    if (!parts)
        return nullptr;
    Key* key = &m_rootKey;
    for (std::string_view part : *parts)
        key = &key->AddSubKey(part);
    return key;
}

} // namespace platform
