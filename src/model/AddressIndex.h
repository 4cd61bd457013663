#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TTovTreeNode;
class TTovTreeNodes;

// Every link address of a collection, to tell without regard to case whether the collection
// holds an address. It keeps a 64-bit hash of each address's lower-case form in an open
// hash table, with a category that holds an address of that hash: an address whose hash is
// missing is surely not held, and one whose hash is present is confirmed in that category's
// list (in every list, should two addresses share a hash), so the answer is always the plain
// scan's. The table is built on first use and again only after a link list has changed; the
// categories it names stay valid until then, since deleting one deletes its lists.
class TAddressIndex
{
public:
    bool Contains(const TTovTreeNodes& nodes, std::string_view address);
    // Whether the next question will build the table anew.
    bool Stale(const TTovTreeNodes& nodes) const;

private:
    void rebuild(const TTovTreeNodes& nodes);
    struct Slot
    {
        std::uint64_t hash = 0; // 0 marks an empty slot
        const TTovTreeNode* node = nullptr;
    };
    void insert(std::uint64_t hash, const TTovTreeNode* node);
    const Slot* find(std::uint64_t hash) const;

    std::vector<Slot> m_slots;
    const TTovTreeNodes* m_nodes = nullptr;
    std::uint64_t m_changes = 0;
};

// The form of an address that the index compares: its letters in lower case, as UTF-8.
std::string AddressKey(std::string_view address);
// A hash of AddressKey(address), never 0.
std::uint64_t AddressHash(std::string_view address);

// The same question by looking at every link of every category in turn.
bool CollectionHoldsAddress(const TTovTreeNodes& nodes, std::string_view address);
