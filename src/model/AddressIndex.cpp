#include "model/AddressIndex.h"

#include "model/TTovTreeNodes.h"
#include "platform/Text.h"

#include <bit>

namespace {

constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

std::uint64_t finish(std::uint64_t hash)
{
    // FNV-1a spreads its low bits poorly for a power-of-two table: mix once more.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash == 0 ? 1 : hash;
}

std::uint64_t hashBytes(std::string_view bytes)
{
    std::uint64_t hash = kOffsetBasis;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * kPrime;
    return finish(hash);
}

} // namespace

std::string AddressKey(std::string_view address)
{
    return platform::ToUtf8(platform::AnsiLowerCase(address));
}

std::uint64_t AddressHash(std::string_view address)
{
    // Plain ASCII, by far the most common, is lower-cased on the way without a copy; the
    // result is the hash of the same bytes AddressKey gives.
    std::uint64_t hash = kOffsetBasis;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            return hashBytes(AddressKey(address));
        hash = (hash ^ (byte >= 'A' && byte <= 'Z' ? byte + 32 : byte)) * kPrime;
    }
    return finish(hash);
}

bool CollectionHoldsAddress(const TTovTreeNodes& nodes, std::string_view address)
{
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        if (node->LinkAddresses().IndexOf(address) >= 0)
            return true;
    return false;
}

bool TAddressIndex::Stale(const TTovTreeNodes& nodes) const
{
    return m_nodes != &nodes || m_changes != TStringList::Changes();
}

bool TAddressIndex::Contains(const TTovTreeNodes& nodes, std::string_view address)
{
    if (Stale(nodes))
        rebuild(nodes);
    const Slot* slot = find(AddressHash(address));
    if (!slot)
        return false;
    return slot->node->LinkAddresses().IndexOf(address) >= 0 || CollectionHoldsAddress(nodes, address);
}

void TAddressIndex::rebuild(const TTovTreeNodes& nodes)
{
    std::size_t count = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        count += static_cast<std::size_t>(node->LinkAddresses().Count());
    // At most half full, so probes stay short.
    m_slots.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * count)), Slot{});
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        for (const std::string_view address : node->LinkAddresses())
            insert(AddressHash(address), node);
    m_nodes = &nodes;
    m_changes = TStringList::Changes();
}

void TAddressIndex::insert(std::uint64_t hash, const TTovTreeNode* node)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (m_slots[i].hash == hash)
            return;
        if (m_slots[i].hash == 0) {
            m_slots[i] = {hash, node};
            return;
        }
    }
}

const TAddressIndex::Slot* TAddressIndex::find(std::uint64_t hash) const
{
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (m_slots[i].hash == hash)
            return &m_slots[i];
        if (m_slots[i].hash == 0)
            return nullptr;
    }
}
