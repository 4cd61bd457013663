#pragma once

#include "model/TTovTreeNodes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every link address of a collection, to tell without regard to case whether the collection
// holds an address. Addresses that are the same text apart from case form one entry: a 64-bit
// hash of their lower-case form, how many links hold one of them, and a copy of one of them.
// An address whose hash is missing is surely not held; one whose hash is present is compared
// with each copy of that hash, so the answer is always the plain scan's, even where two
// different addresses share a hash.
//
// The table is built on the first question about a collection, and then follows every change
// of the collection's address lists as it happens (the collection tells the index of each),
// so a question after an edit costs no more than any other. A collection cleared, read anew or
// destroyed as a whole lets the index go; the next question builds the table again.
//
// Asked to, the index holds links rather than texts: an address is held when the collection
// holds one that is the same link (IsSameLink) apart from case, as the clipboard watcher asks.
enum class TAddressMatch { Text, SameLink };

class TAddressIndex : private TLinkAddressListener
{
public:
    using HashFunction = std::uint64_t (*)(std::string_view);
    // `hash` must give the same value for addresses that are the same apart from case; a
    // weaker one than AddressHash serves to try what the index does when hashes collide.
    explicit TAddressIndex(HashFunction hash = nullptr, TAddressMatch match = TAddressMatch::Text);
    explicit TAddressIndex(TAddressMatch match) : TAddressIndex(nullptr, match) {}
    ~TAddressIndex();
    TAddressIndex(const TAddressIndex&) = delete;
    TAddressIndex& operator=(const TAddressIndex&) = delete;

    bool Contains(const TTovTreeNodes& nodes, std::string_view address);
    // Whether the next question will build the table anew.
    bool Stale(const TTovTreeNodes& nodes) const;
    // How many times the table has been built from the whole collection.
    std::uint64_t Rebuilds() const { return m_rebuilds; }
    // Different addresses (apart from case) in the table.
    std::size_t Size() const { return m_used; }
    // The memory the table and the copies take.
    std::size_t MemoryBytes() const { return m_slots.capacity() * sizeof(Slot) + m_texts.capacity(); }

private:
    struct Slot
    {
        std::uint64_t hash = 0;   // 0 marks an empty slot
        std::uint64_t offset = 0; // of the copy in m_texts
        std::uint32_t length = 0;
        std::uint32_t count = 0; // links that hold this address
    };

    void AddressAdded(std::string_view address) noexcept override;
    void AddressRemoved(std::string_view address) noexcept override;
    void AddressesDropped() noexcept override;

    void rebuild(const TTovTreeNodes& nodes);
    void forget();
    std::uint64_t hashOf(std::string_view address) const;
    // What the table holds for an address: the address itself, or the key of its link in
    // lower case, in one of the two scratch strings.
    std::string_view keyOf(std::string_view address, std::string& lower, std::string& key) const;
    std::string_view textOf(const Slot& slot) const { return {m_texts.data() + slot.offset, slot.length}; }
    // The slot of the address, or the table's size when it has none.
    std::size_t find(std::string_view address, std::uint64_t hash) const;
    void add(std::string_view address, std::uint64_t hash);
    void remove(std::string_view address);
    void erase(std::size_t at);
    void grow();
    void packTexts();

    HashFunction m_hash;
    TAddressMatch m_match;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    // The copies, back to back; bytes of copies no slot refers to any more are counted.
    std::string m_texts;
    std::uint64_t m_unusedText = 0;
    const TTovTreeNodes* m_nodes = nullptr;
    // Whether the collection tells the index of its changes, that is, whether the table is
    // the collection's.
    bool m_attached = false;
    std::uint64_t m_rebuilds = 0;
};

// The form of an address that the index compares: its letters in lower case, as UTF-8.
std::string AddressKey(std::string_view address);
// A hash of AddressKey(address), never 0.
std::uint64_t AddressHash(std::string_view address);

// The same question by looking at every link of every category in turn.
bool CollectionHoldsAddress(const TTovTreeNodes& nodes, std::string_view address);
