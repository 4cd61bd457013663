// Many computers sharing one collection through a sync service, each running the program's
// own reaction to what the service does, modelled without processes.
#include "MergeRandom.h"

#include "model/CollectionMerge.h"
#include "model/MergeBaseHistory.h"
#include "model/VersionAncestry.h"
#include "model/VersionLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <sstream>

using namespace merge_random;

namespace {

struct Copy
{
    int id;
    std::string bytes;
};

// The files of each computer's last saves, kept beside the collection by hash.
using KeptSaves = std::map<std::size_t, std::deque<std::pair<std::uint64_t, std::string>>>;

// One computer: the program (the open collection, its kept bases, unsaved changes), the file
// on its disk and what the sync service knows of it.
struct Replica
{
    std::string open, file;
    MergeBaseHistory kept;
    // The versions the open collection grew from, and what this computer knows of which
    // version grew from which (kept beside the collection, so it travels with the file), with
    // the files of the last saves of every computer.
    std::vector<VersionKey> heads;
    VersionAncestry ancestry;
    KeptSaves saves;
    bool modified = false;
    // The file changed here since the service last sent it; the service's version it last had.
    bool dirty = false;
    int synced = 0;
    long long mtime = 0;
    std::map<int, std::string> copies;
    std::set<int> trashed;
    std::map<int, int> waited;
};

constexpr int kPatience = 10;
constexpr std::size_t kGrowthLimit = 4u << 20;

struct Figures
{
    int edits = 0, saves = 0, saveMerges = 0, diskMerges = 0, copyMerges = 0, copiesMade = 0, conflicts = 0;
    int guessedBases = 0; // merges for which the shared version was not at hand
    int quietRounds = 0;
};

class Simulation
{
public:
    Simulation(int replicas, unsigned seed) : m_rng(seed), m_replicas(static_cast<std::size_t>(replicas))
    {
        Editor first(m_rng, "start", false);
        TTovTreeNodes nodes;
        first.Fill(nodes, 6, 30);
        m_global = Bytes(nodes);
        for (const std::string& key : AddressKeys(nodes))
            m_alive.insert(key);
        const VersionKey start = m_hubAncestry.Saved(VersionHash(m_global), {});
        m_hubAncestry.Add(start, {});
        for (std::size_t i = 0; i < m_replicas.size(); ++i) {
            Replica& r = m_replicas[i];
            r.open = r.file = m_global;
            r.kept.Add(m_global, true);
            r.heads = {start};
            r.ancestry = m_hubAncestry;
            m_editors.emplace_back(m_rng, "r" + std::to_string(i), false);
        }
    }

    void Run(int rounds)
    {
        for (int round = 0; round < rounds && !m_overgrown; ++round) {
            step(true);
            m_overgrown = m_global.size() > kGrowthLimit;
        }
        // Quiet: nobody edits; every computer saves and syncs until nothing moves.
        for (int round = 0; round < 200 && !m_overgrown && !settled(); ++round) {
            step(false);
            ++m_figures.quietRounds;
        }
    }

    bool settled() const
    {
        if (!m_hubCopies.empty())
            return false;
        for (const Replica& r : m_replicas)
            if (r.modified || r.dirty || r.synced != m_version || r.file != m_global || r.open != r.file ||
                !r.copies.empty())
                return false;
        return true;
    }

    const Figures& figures() const { return m_figures; }
    // The shared collection grew past all measure (merges repeating what both sides hold).
    bool overgrown() const { return m_overgrown; }
    const std::vector<Replica>& replicas() const { return m_replicas; }
    const std::set<std::string>& alive() const { return m_alive; }
    const std::set<std::string>& deleted() const { return m_deletedForGood; }

private:
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(m_rng) < percent; }

    void step(bool editing)
    {
        std::vector<std::size_t> order(m_replicas.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), m_rng);
        for (const std::size_t i : order) {
            if (editing && chance(30))
                edit(i);
            if (m_replicas[i].modified && (!editing || chance(50)))
                save(i);
            if (!editing || chance(50))
                sync(i);
            react(i);
        }
    }

    void edit(std::size_t i)
    {
        Replica& r = m_replicas[i];
        Editor& editor = m_editors[i];
        TTovTreeNodes nodes;
        Load(nodes, r.open);
        const std::string added = editor.Edit(nodes);
        r.open = Bytes(nodes);
        r.modified = true;
        ++m_figures.edits;
        if (!added.empty())
            m_alive.insert(AddressKey(added));
        for (const std::string& address : editor.Deleted()) {
            const std::string key = AddressKey(address);
            m_alive.erase(key);
            if (!m_touched.count(key))
                m_deletedForGood.insert(key);
        }
        for (const std::string& address : editor.TouchedAll()) {
            const std::string key = AddressKey(address);
            m_touched.insert(key);
            m_deletedForGood.erase(key);
        }
    }

    // Merges `theirs` into the open collection against the newest version both grew from,
    // or against `guess` when that is not at hand.
    void mergeInto(Replica& r, const std::string& theirs, const std::optional<std::string>& guess)
    {
        const VersionKey key = r.ancestry.Of(VersionHash(theirs));
        auto bytesOf = [&](std::uint64_t hash) -> const std::string* {
            if (const std::string* kept = r.kept.Find(hash))
                return kept;
            if (hash == key.hash)
                return &theirs;
            for (const auto& [computer, saves] : r.saves)
                for (const auto& [saved, bytes] : saves)
                    if (saved == hash)
                        return &bytes;
            return nullptr;
        };
        std::optional<std::string> base = AncestralBase(r.ancestry, r.heads, {key}, bytesOf);
        if (!base) {
            base = guess;
            ++m_figures.guessedBases;
        }
        r.open = merge(base ? &*base : nullptr, r.open, theirs);
        std::vector<VersionKey> grown = r.heads;
        grown.push_back(key);
        r.heads = r.ancestry.Heads(grown);
    }

    std::string merge(const std::string* base, const std::string& mine, const std::string& theirs)
    {
        TTovTreeNodes b, m, t, out;
        if (base)
            Load(b, *base);
        Load(m, mine);
        Load(t, theirs);
        m_figures.conflicts += static_cast<int>(MergeCollections(b, m, t, out).conflicts.size());
        return Bytes(out);
    }

    // Saving over a file that changed since it was loaded merges first.
    void save(std::size_t i)
    {
        Replica& r = m_replicas[i];
        if (r.file != *r.kept.Newest()) {
            const std::string base = *r.kept.Newest();
            mergeInto(r, r.file, base);
            r.kept.Add(r.file, true);
            ++m_figures.saveMerges;
        }
        r.file = r.open;
        r.kept.Add(r.open, false);
        const VersionKey saved = r.ancestry.Saved(VersionHash(r.open), r.heads);
        r.ancestry.Add(saved, r.heads);
        r.heads = {saved};
        auto& mine = r.saves[i];
        mine.emplace_back(saved.hash, r.open);
        if (mine.size() > VersionLog::kKeptSaves)
            mine.pop_front();
        r.modified = false;
        r.dirty = true;
        r.mtime = ++m_clock;
        ++m_figures.saves;
    }

    // The service: a file changed on one side only is copied over; changed on both, the newer
    // stays and the older becomes a conflict copy. Copies travel like files, and so does their
    // removal.
    void sync(std::size_t i)
    {
        Replica& r = m_replicas[i];
        m_hubAncestry.Take(r.ancestry);
        r.ancestry.Take(m_hubAncestry);
        m_hubSaves[i] = r.saves[i];
        r.saves = m_hubSaves;
        for (const int id : r.trashed)
            m_hubCopies.erase(id);
        r.trashed.clear();
        for (const auto& [id, bytes] : m_hubCopies)
            r.copies.emplace(id, bytes);
        for (auto it = r.copies.begin(); it != r.copies.end();)
            it = m_hubCopies.count(it->first) ? std::next(it) : r.copies.erase(it);
        if (r.dirty && r.synced == m_version) {
            publish(r);
        } else if (r.synced != m_version) {
            if (r.dirty && r.file == m_global) {
                // Changed alike on both sides: no conflict.
                r.synced = m_version;
                r.dirty = false;
            } else if (r.dirty && r.mtime > m_globalMtime) {
                addCopy(m_global);
                publish(r);
            } else {
                if (r.dirty)
                    addCopy(r.file);
                r.file = m_global;
                r.synced = m_version;
                r.mtime = m_globalMtime;
                r.dirty = false;
            }
            for (const auto& [id, bytes] : m_hubCopies)
                r.copies.emplace(id, bytes);
        }
    }

    void publish(Replica& r)
    {
        m_global = r.file;
        m_globalMtime = r.mtime;
        r.synced = ++m_version;
        r.dirty = false;
    }

    void addCopy(const std::string& bytes)
    {
        m_hubCopies.emplace(++m_copyIds, bytes);
        ++m_figures.copiesMade;
    }

    // The program: a file changed on disk is loaded quietly, or merged into unsaved changes;
    // each conflict copy is merged and then moved to the trash.
    void react(std::size_t i)
    {
        Replica& r = m_replicas[i];
        if (r.file != *r.kept.Newest()) {
            if (r.modified) {
                mergeInto(r, r.file, *r.kept.Newest());
                ++m_figures.diskMerges;
            } else {
                r.open = r.file;
                r.heads = {r.ancestry.Of(VersionHash(r.file))};
            }
            r.kept.Add(r.file, true);
        }
        for (auto it = r.copies.begin(); it != r.copies.end();) {
            const auto& [id, bytes] = *it;
            // A copy this computer wrote has its exact base here; another's waits a while
            // for the computer that wrote it.
            if (!r.ancestry.Knows({VersionHash(bytes), 0}) && ++r.waited[id] < kPatience) {
                ++it;
                continue;
            }
            const std::string before = r.open;
            mergeInto(r, bytes, r.kept.BaseForCopy(bytes, r.open));
            r.modified = r.modified || r.open != before;
            r.trashed.insert(id);
            ++m_figures.copyMerges;
            it = r.copies.erase(it);
        }
    }

    std::mt19937 m_rng;
    std::vector<Replica> m_replicas;
    std::vector<Editor> m_editors;
    std::string m_global;
    int m_version = 0;
    long long m_globalMtime = 0;
    long long m_clock = 0;
    std::map<int, std::string> m_hubCopies;
    VersionAncestry m_hubAncestry;
    KeptSaves m_hubSaves;
    int m_copyIds = 0;
    Figures m_figures;
    bool m_overgrown = false;
    std::set<std::string> m_alive, m_touched, m_deletedForGood;
};

// How many links that were added and never deleted the settled collection lacks, and how many
// deleted (and never edited) it holds again.
std::pair<int, int> lostAndReturned(const Simulation& sim)
{
    TTovTreeNodes nodes;
    Load(nodes, sim.replicas().front().file);
    const std::vector<std::string> keys = AddressKeys(nodes);
    const std::set<std::string> present(keys.begin(), keys.end());
    int lost = 0, returned = 0;
    for (const std::string& key : sim.alive())
        lost += !present.count(key);
    for (const std::string& key : sim.deleted())
        returned += static_cast<int>(present.count(key));
    return {lost, returned};
}

class MergeSimulation : public testing::TestWithParam<int>
{
};

} // namespace

// The computers settle on one collection, no link added and kept anywhere is lost on the way,
// and no link deleted (and not changed elsewhere since) comes back: each merge takes as its base
// the newest version both sides grew from, as the computers' version records tell, from the
// files of the saves they keep.
TEST_P(MergeSimulation, ComputersSharingAFolderSettleOnOneCollection)
{
    const int replicas = GetParam();
    const char* seed = std::getenv("PELVOR_MERGE_SIMULATION_SEED");
    Simulation sim(replicas, (seed ? static_cast<unsigned>(std::atoi(seed)) : 20261217u) +
                                 static_cast<unsigned>(replicas));
    sim.Run(300);
    const Figures& f = sim.figures();
    ASSERT_FALSE(sim.overgrown()) << "the collection grew past " << kGrowthLimit << " bytes";
    ASSERT_TRUE(sim.settled()) << "the computers did not settle";
    for (const Replica& r : sim.replicas())
        EXPECT_EQ(r.file, sim.replicas().front().file) << "the computers hold different collections";
    const auto [lost, returned] = lostAndReturned(sim);
    std::printf(
        "%d computers, 300 rounds: %d edits, %d saves, %d merges (%d on save, %d of a changed file, %d of a "
        "conflict copy, %d without the shared version at hand), %d conflict copies, %d conflicts, settled "
        "after %d quiet rounds; of %zu links added "
        "and kept %d lost, of %zu deleted %d back\n",
        replicas, f.edits, f.saves, f.saveMerges + f.diskMerges + f.copyMerges, f.saveMerges, f.diskMerges,
        f.copyMerges, f.guessedBases, f.copiesMade, f.conflicts, f.quietRounds, sim.alive().size(), lost,
        sim.deleted().size(), returned);
    EXPECT_EQ(lost, 0) << "links added and never deleted are missing";
    EXPECT_EQ(returned, 0) << "deleted links came back";
}

// 5 computers; PELVOR_MERGE_SIMULATION_REPLICAS (say "10,20") runs other counts instead.
std::vector<int> replicaCounts()
{
    std::vector<int> counts;
    if (const char* given = std::getenv("PELVOR_MERGE_SIMULATION_REPLICAS")) {
        std::istringstream in(given);
        for (std::string item; std::getline(in, item, ',');)
            if (const int n = std::atoi(item.c_str()); n > 1)
                counts.push_back(n);
    }
    if (counts.empty())
        counts.push_back(5);
    return counts;
}

INSTANTIATE_TEST_SUITE_P(Replicas, MergeSimulation, testing::ValuesIn(replicaCounts()));
