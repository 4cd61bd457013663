#include "model/TStringList.h"

#include "platform/Errors.h"
#include "platform/Text.h"

void TStringList::throwIndexError(int index)
{
    throw EListError(formatMessage("List index out of bounds (%d)", index));
}

void TStringList::checkIndex(int index, int limit) const
{
    if (index < 0 || index >= limit)
        throwIndexError(index);
}

TStringList::Entry TStringList::store(std::string_view text)
{
    changed();
    // The text may be a view of this very list; appending can move the buffer under it.
    const bool inside = !text.empty() && text.data() >= m_bytes.data() && text.data() < m_bytes.data() + m_bytes.size();
    const Entry entry{m_bytes.size(), text.size()};
    if (inside)
        m_bytes.append(std::string(text));
    else
        m_bytes.append(text);
    return entry;
}

void TStringList::release(const Entry& entry)
{
    m_unused += entry.length;
    // Give the space of replaced and deleted entries back once it is most of the buffer.
    if (m_unused < 4096 || m_unused * 2 < m_bytes.size())
        return;
    std::string packed;
    packed.reserve(m_bytes.size() - m_unused);
    for (Entry& e : m_entries) {
        const std::uint64_t offset = packed.size();
        packed.append(m_bytes, e.offset, e.length);
        e.offset = offset;
    }
    m_bytes = std::move(packed);
    m_unused = 0;
}

void TStringList::Put(int index, std::string_view text)
{
    checkIndex(index, Count());
    const Entry old = m_entries[static_cast<std::size_t>(index)];
    m_entries[static_cast<std::size_t>(index)] = store(text);
    release(old);
}

int TStringList::Add(std::string_view text)
{
    m_entries.push_back(store(text));
    return Count() - 1;
}

void TStringList::Insert(int index, std::string_view text)
{
    checkIndex(index, Count() + 1);
    m_entries.insert(m_entries.begin() + index, store(text));
}

void TStringList::Delete(int index)
{
    checkIndex(index, Count());
    const Entry old = m_entries[static_cast<std::size_t>(index)];
    m_entries.erase(m_entries.begin() + index);
    release(old);
    changed();
}

void TStringList::Move(int currentIndex, int newIndex)
{
    if (currentIndex == newIndex)
        return;
    checkIndex(currentIndex, Count());
    checkIndex(newIndex, Count());
    const Entry entry = m_entries[static_cast<std::size_t>(currentIndex)];
    m_entries.erase(m_entries.begin() + currentIndex);
    m_entries.insert(m_entries.begin() + newIndex, entry);
    // The same entries, so the address index stands; whoever numbers them must look again.
    reordered();
}

void TStringList::Clear()
{
    changed();
    m_entries.clear();
    m_bytes.clear();
    m_unused = 0;
}

int TStringList::IndexOf(std::string_view text) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (platform::AnsiSameText(std::string_view(m_bytes).substr(m_entries[i].offset, m_entries[i].length), text))
            return static_cast<int>(i);
    return -1;
}
