#include "model/AddressIndex.h"

#include "model/SameLink.h"
#include "model/TTovTreeNodes.h"
#include "platform/Text.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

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

void prefetch(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace

std::string AddressKey(std::string_view address)
{
    std::string key;
    platform::AppendLowerUtf8(key, address);
    return key;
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

TAddressIndex::TAddressIndex(HashFunction hash, TAddressMatch match) : m_hash(hash), m_match(match) {}

std::string_view TAddressIndex::keyOf(std::string_view address, std::string& lower, std::string& key) const
{
    if (m_match == TAddressMatch::Text)
        return address;
    // The link's key of the address in lower case: two spellings of one link, or two
    // addresses that differ only in case, give keys that differ at most in case.
    const bool ascii = std::all_of(address.begin(), address.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        lower.assign(address);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
    } else {
        lower = platform::AnsiLowerCase(address);
    }
    return SameLinkKeyView(lower, key);
}

TAddressIndex::~TAddressIndex()
{
    // Attached means the collection has not gone: it would have dropped the index first.
    if (m_attached)
        m_nodes->RemoveAddressListener(this);
}

bool TAddressIndex::Stale(const TTovTreeNodes& nodes) const
{
    return m_nodes != &nodes || !m_attached;
}

bool TAddressIndex::Contains(const TTovTreeNodes& nodes, std::string_view address)
{
    if (Stale(nodes))
        rebuild(nodes);
    std::string lower, key;
    const std::string_view wanted = keyOf(address, lower, key);
    return find(wanted, hashOf(wanted)) < m_slots.size();
}

std::uint64_t TAddressIndex::hashOf(std::string_view address) const
{
    const std::uint64_t hash = m_hash ? m_hash(address) : AddressHash(address);
    return hash == 0 ? 1 : hash;
}

void TAddressIndex::forget()
{
    if (m_attached)
        m_nodes->RemoveAddressListener(this);
    m_attached = false;
    std::vector<Slot>().swap(m_slots);
    std::string().swap(m_texts);
    m_used = 0;
    m_unusedText = 0;
}

void TAddressIndex::rebuild(const TTovTreeNodes& nodes)
{
    forget();
    m_nodes = &nodes;
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        count += static_cast<std::size_t>(node->LinkAddresses().Count());
        bytes += node->LinkAddresses().Bytes();
    }
    try {
        // At most half full, so probes stay short.
        m_slots.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * count)), Slot{});
        m_texts.reserve(bytes + bytes / 4);
        // The slots are far apart in a large table: hashes are taken a batch at a time and
        // their slots fetched ahead, so that the batch waits for memory once, not each address.
        constexpr std::size_t kBatch = 16;
        std::pair<std::string_view, std::uint64_t> batch[kBatch];
        std::size_t used = 0;
        const auto flush = [&] {
            for (std::size_t i = 0; i < used; ++i)
                add(batch[i].first, batch[i].second);
            used = 0;
        };
        const std::size_t mask = m_slots.size() - 1;
        std::string lower, key;
        for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
            for (const std::string_view address : node->LinkAddresses()) {
                if (m_match == TAddressMatch::SameLink) {
                    // The key lives in the scratch strings only until the next one.
                    const std::string_view k = keyOf(address, lower, key);
                    add(k, hashOf(k));
                    continue;
                }
                const std::uint64_t hash = hashOf(address);
                prefetch(&m_slots[hash & mask]);
                batch[used++] = {address, hash};
                if (used == kBatch)
                    flush();
            }
        }
        flush();
    } catch (...) {
        forget();
        throw;
    }
    ++m_rebuilds;
    nodes.SetAddressListener(this);
    m_attached = true;
}

void TAddressIndex::AddressAdded(std::string_view address) noexcept
{
    try {
        std::string lower, key;
        const std::string_view k = keyOf(address, lower, key);
        add(k, hashOf(k));
    } catch (...) {
        // Out of memory: let the table go; the next question builds it again.
        forget();
    }
}

void TAddressIndex::AddressRemoved(std::string_view address) noexcept
{
    try {
        std::string lower, key;
        remove(keyOf(address, lower, key));
    } catch (...) {
        forget();
    }
}

void TAddressIndex::AddressesDropped() noexcept
{
    m_attached = false;
    forget();
}

std::size_t TAddressIndex::find(std::string_view address, std::uint64_t hash) const
{
    if (m_slots.empty())
        return 0;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.hash == 0)
            return m_slots.size();
        if (slot.hash == hash && platform::AnsiSameText(textOf(slot), address))
            return i;
    }
}

void TAddressIndex::add(std::string_view address, std::uint64_t hash)
{
    if (address.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("address too long for the index");
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.hash == hash && platform::AnsiSameText(textOf(slot), address)) {
            ++slot.count;
            return;
        }
        if (slot.hash == 0) {
            const std::uint64_t offset = m_texts.size();
            m_texts.append(address);
            slot = {hash, offset, static_cast<std::uint32_t>(address.size()), 1};
            ++m_used;
            return;
        }
    }
}

void TAddressIndex::remove(std::string_view address)
{
    const std::size_t at = find(address, hashOf(address));
    if (at >= m_slots.size()) {
        // Never held: the table no longer matches the collection, so it is built again.
        forget();
        return;
    }
    if (--m_slots[at].count > 0)
        return;
    m_unusedText += m_slots[at].length;
    erase(at);
    if (m_unusedText >= 4096 && 2 * m_unusedText >= m_texts.size())
        packTexts();
}

void TAddressIndex::erase(std::size_t at)
{
    // Linear probing without tombstones: each later slot of the run moves up into the gap
    // unless its home lies after the gap.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t gap = at;
    for (std::size_t j = (at + 1) & mask; m_slots[j].hash != 0; j = (j + 1) & mask) {
        const std::size_t home = m_slots[j].hash & mask;
        const bool stays = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
        if (stays)
            continue;
        m_slots[gap] = m_slots[j];
        gap = j;
    }
    m_slots[gap] = Slot{};
    --m_used;
}

void TAddressIndex::grow()
{
    std::vector<Slot> old(std::max<std::size_t>(16, 2 * m_slots.size()));
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.hash == 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].hash != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void TAddressIndex::packTexts()
{
    std::string packed;
    packed.reserve(m_texts.size() - m_unusedText);
    for (Slot& slot : m_slots) {
        if (slot.hash == 0)
            continue;
        const std::uint64_t offset = packed.size();
        packed.append(textOf(slot));
        slot.offset = offset;
    }
    m_texts = std::move(packed);
    m_unusedText = 0;
}
