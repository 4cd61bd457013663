#pragma once

#include <vector>

namespace merge_detail {

// Merges the order of one list of items (categories of a parent, links of a category), given
// as numbers: the side that changed the order leads, the other side's items follow the same
// neighbour as there.
class OrderMerger
{
public:
    explicit OrderMerger(int ids)
        : m_head(ids), m_inBase(ids + 1, 0), m_inMine(ids + 1, 0), m_inTheirs(ids + 1, 0),
          m_placed(ids + 1, 0), m_nextStamp(ids + 1, 0), m_leadStamp(ids + 1, 0), m_next(ids + 1, -1),
          m_leadAt(ids + 1, 0)
    {
    }

    template <typename IsMember>
    void Merge(const std::vector<int>& base, const std::vector<int>& mine, const std::vector<int>& theirs,
               IsMember isMember, std::vector<int>& out)
    {
        out.clear();
        ++m_stamp;
        for (const int x : base)
            m_inBase[x] = m_stamp;
        for (const int x : mine)
            m_inMine[x] = m_stamp;
        for (const int x : theirs)
            m_inTheirs[x] = m_stamp;
        const bool mineReordered = reordered(base, mine, m_inMine);
        const bool theirsReordered = reordered(base, theirs, m_inTheirs);
        const bool mineLeads = mineReordered || !theirsReordered;
        const std::vector<int>& lead = mineLeads ? mine : theirs;
        const std::vector<int>& other = mineLeads ? theirs : mine;

        std::vector<int>& placed = m_lead;
        placed.clear();
        m_leadStamp[m_head] = 0;
        setNext(m_head, -1);
        for (const int x : lead)
            if (isMember(x)) {
                m_placed[x] = m_stamp;
                m_leadAt[x] = static_cast<int>(placed.size());
                m_leadStamp[x] = m_stamp;
                setNext(x, -1);
                placed.push_back(x);
            }
        follow(other, isMember);
        follow(base, isMember);

        auto emitChain = [&](int from) {
            for (int x = next(from); x >= 0; x = next(x))
                out.push_back(x);
        };
        emitChain(m_head);
        for (const int x : placed) {
            out.push_back(x);
            emitChain(x);
        }
    }

    bool Placed(int x) const { return m_placed[x] == m_stamp; }

private:
    // Whether the items that `side` shares with the base stand in another order there.
    bool reordered(const std::vector<int>& base, const std::vector<int>& side,
                   const std::vector<unsigned>& inSide)
    {
        std::size_t b = 0;
        for (const int x : side) {
            if (m_inBase[x] != m_stamp)
                continue;
            while (b < base.size() && inSide[base[b]] != m_stamp)
                ++b;
            if (b == base.size() || base[b] != x)
                return true;
            ++b;
        }
        return false;
    }

    // Puts the items of `list` not placed yet after their neighbour there: after the lead's own
    // additions that follow that neighbour, so each side's new items stay together, mine's first.
    template <typename IsMember> void follow(const std::vector<int>& list, IsMember& isMember)
    {
        int anchor = m_head;
        for (const int x : list) {
            if (m_placed[x] == m_stamp) {
                anchor = x;
            } else if (isMember(x)) {
                if (anchor == m_head || m_leadStamp[anchor] == m_stamp) {
                    std::size_t at = anchor == m_head ? 0 : static_cast<std::size_t>(m_leadAt[anchor]) + 1;
                    while (at < m_lead.size() && m_inBase[m_lead[at]] != m_stamp && next(anchor) < 0)
                        anchor = m_lead[at++];
                }
                m_placed[x] = m_stamp;
                setNext(x, next(anchor));
                setNext(anchor, x);
                anchor = x;
            }
        }
    }

    int next(int x) const { return m_nextStamp[x] == m_stamp ? m_next[x] : -1; }
    void setNext(int x, int to)
    {
        m_nextStamp[x] = m_stamp;
        m_next[x] = to;
    }

    int m_head;
    unsigned m_stamp = 0;
    std::vector<unsigned> m_inBase, m_inMine, m_inTheirs, m_placed, m_nextStamp, m_leadStamp;
    std::vector<int> m_next;
    std::vector<int> m_leadAt;
    std::vector<int> m_lead;
};

} // namespace merge_detail
