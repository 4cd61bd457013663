#pragma once

#include <string>
#include <string_view>
#include <vector>

// An ordered list of byte strings. Entries may be empty and may repeat; the list is never
// sorted. An index outside the list raises EListError "List index out of bounds (%d)".
class TStringList
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }

    const std::string& Get(int index) const;
    const std::string& operator[](int index) const { return Get(index); }
    void Put(int index, std::string text);

    // Appends; returns the new entry's index.
    int Add(std::string text);
    // Inserts before `index`; `index` may equal Count to append.
    void Insert(int index, std::string text);
    void Delete(int index);
    // Takes the entry out and puts it back at `newIndex`, so moving by one swaps neighbours.
    void Move(int currentIndex, int newIndex);
    void Clear() { m_items.clear(); }
    void Reserve(int count) { m_items.reserve(static_cast<std::size_t>(count)); }

    // The first index whose entry equals `text` without regard to case; -1 when none does.
    int IndexOf(std::string_view text) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    void checkIndex(int index, int limit) const;

    std::vector<std::string> m_items;
};
