#include "model/TStringList.h"

#include "platform/Errors.h"
#include "platform/Text.h"

void TStringList::checkIndex(int index, int limit) const
{
    if (index < 0 || index >= limit)
        throw EListError(FormatMessage("List index out of bounds (%d)", index));
}

const std::string& TStringList::Get(int index) const
{
    checkIndex(index, Count());
    return m_items[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, std::string text)
{
    checkIndex(index, Count());
    m_items[static_cast<std::size_t>(index)] = std::move(text);
}

int TStringList::Add(std::string text)
{
    m_items.push_back(std::move(text));
    return Count() - 1;
}

void TStringList::Insert(int index, std::string text)
{
    checkIndex(index, Count() + 1);
    m_items.insert(m_items.begin() + index, std::move(text));
}

void TStringList::Delete(int index)
{
    checkIndex(index, Count());
    m_items.erase(m_items.begin() + index);
}

void TStringList::Move(int currentIndex, int newIndex)
{
    if (currentIndex == newIndex)
        return;
    checkIndex(currentIndex, Count());
    checkIndex(newIndex, Count());
    std::string entry = std::move(m_items[static_cast<std::size_t>(currentIndex)]);
    m_items.erase(m_items.begin() + currentIndex);
    m_items.insert(m_items.begin() + newIndex, std::move(entry));
}

int TStringList::IndexOf(std::string_view text) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (platform::AnsiSameText(m_items[i], text))
            return static_cast<int>(i);
    return -1;
}
