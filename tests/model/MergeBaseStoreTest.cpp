/*
 * Tests MergeBaseStore, which keeps a history of saved versions for each collection file under a
 * state folder, together with a list of declined conflicting copies. Versions are written as
 * separate files named in an index. A new store over the same folder reads them back, so nothing
 * is lost across a restart. The helpers turn a loaded history into (bytes, loaded) pairs, and
 * loaded() fails the test on a failed outcome unless the caller asks for the outcome.
 */
#include "model/MergeBaseStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using Kept = std::vector<std::pair<std::string, bool>>;

// Flattens a history into (bytes, loaded flag) pairs in the order Versions() gives, so whole
// histories compare with one EXPECT_EQ.
Kept versionsOf(const MergeBaseHistory& history)
{
    Kept kept;
    for (const auto& version : history.Versions())
        kept.emplace_back(version.bytes, version.loaded);
    return kept;
}

// With no outcome pointer, a failed load is itself a test failure. With one, the caller checks the
// outcome, which the damage cases need because they expect a failure alongside partial results.
Kept loaded(const MergeBaseStore& store, const std::string& collection, KeptOutcome* outcome = nullptr)
{
    MergeBaseHistory history;
    const KeptOutcome result = store.Load(collection, history);
    if (outcome)
        *outcome = result;
    else
        EXPECT_TRUE(result) << result.reason;
    return versionsOf(history);
}

// Counts the entries of one folder without descending into subfolders.
std::size_t filesIn(const std::string& folder)
{
    return std::distance(std::filesystem::directory_iterator(folder), {});
}

TEST(MergeBaseStore, VersionsComeBackAfterARestartAndOnlyTheHeldOnesStay)
{
    TempDir dir;
    MergeBaseStore store(dir.file("state"));
    // Any bytes, and any name of a collection.
    const std::string collection = dir.file("my links\n100%=.plv");
    // Subtracting one drops the terminator but keeps the embedded NUL, which constructing from a
    // bare char pointer would stop at.
    static constexpr char kBinary[] = "PLV\0\n\xff\xfe links";
    const std::string binary(kBinary, sizeof kBinary - 1);
    // A history of at most three versions, so the fourth Add below pushes out the oldest.
    MergeBaseHistory history(3);
    history.Add("first", true);
    history.Add(binary, false);
    history.Add("third", true);
    ASSERT_TRUE(store.Save(collection, history));
    // A second store over the same state folder stands in for a restart.
    EXPECT_EQ(loaded(MergeBaseStore(dir.file("state")), collection),
              (Kept{{"first", true}, {binary, false}, {"third", true}}));
    // PlaceOf gives the collection's own folder inside the state folder.
    EXPECT_EQ(filesIn(store.PlaceOf(collection)), 4u); // the index and three versions

    // The oldest leaves the history, and its file the store.
    history.Add("fourth", false);
    ASSERT_TRUE(store.Save(collection, history));
    EXPECT_EQ(loaded(store, collection), (Kept{{binary, false}, {"third", true}, {"fourth", false}}));
    EXPECT_EQ(filesIn(store.PlaceOf(collection)), 4u);

    // Nothing kept for another collection is no failure.
    EXPECT_EQ(loaded(store, dir.file("other.plv")), Kept{});
}

TEST(MergeBaseStore, OneCollectionHowEverItsPathIsSpelt)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "sync/sub");
    WriteFile(dir.file("sync/links.plv"), "x");
    std::error_code noLinks;
    // The error_code overload keeps a refused link from throwing. The alias check below runs only
    // when the link was made.
    std::filesystem::create_directory_symlink(dir.path() / "sync", dir.path() / "alias", noLinks);
    MergeBaseStore store(dir.file("state"));
    MergeBaseHistory history;
    history.Add("base", true);
    // Saved under a path through "sub/.." and loaded by the plain path, so both spellings must map
    // to one place.
    ASSERT_TRUE(store.Save(dir.file("sync/sub/../links.plv"), history));
    EXPECT_EQ(loaded(store, dir.file("sync/links.plv")), (Kept{{"base", true}}));
    if (!noLinks) { // where the system lets a test make links
        EXPECT_EQ(loaded(store, dir.file("alias/links.plv")), (Kept{{"base", true}}));
    }
    // Two collections in one folder must get different places.
    EXPECT_NE(store.PlaceOf(dir.file("sync/other.plv")), store.PlaceOf(dir.file("sync/links.plv")));
}

TEST(MergeBaseStore, ReadsIndexesOfOtherVersionsAndPassesOverDamage)
{
    TempDir dir;
    MergeBaseStore store(dir.file("state"));
    const std::string collection = dir.file("links.plv");
    MergeBaseHistory history;
    history.Add("one", true);
    history.Add("two", false);
    ASSERT_TRUE(store.Save(collection, history));
    const std::string place = store.PlaceOf(collection);
    const std::string index = ReadFile(place + "/index");
    // Finds the second "version file=" entry by resuming the search one character past the first
    // match.
    const std::size_t two = index.find("version file=", index.find("version file=") + 1);

    // Kinds and keys this program does not know are passed over; a missing key is its default.
    std::string extended = index;
    extended.insert(two, "note text=hello\n");
    // " loaded=1" is 9 characters. Replacing it removes the first version's flag, so that version
    // loads as false, and adds a key the store must ignore.
    extended.replace(extended.find(" loaded=1"), 9, " origin=elsewhere");
    WriteFile(place + "/index", extended);
    EXPECT_EQ(loaded(store, collection), (Kept{{"one", false}, {"two", false}}));

    // A version file changed in place, or named outside the store's own names, is left out.
    WriteFile(place + "/index", index);
    // 13 is the length of "version file=", so this takes the 20 characters of the second version's
    // file name as the index writes it.
    const std::string twoFile = index.substr(two + 13, 20);
    // Same length, other bytes: the load keeps the first version, fails, and its reason mentions
    // "damaged".
    WriteFile(place + "/" + twoFile, "twx");
    KeptOutcome outcome;
    EXPECT_EQ(loaded(store, collection, &outcome), (Kept{{"one", true}}));
    EXPECT_FALSE(outcome);
    EXPECT_NE(outcome.reason.find("damaged"), std::string::npos) << outcome.reason;
    std::string outside = index;
    // The file name becomes a path leading out of the store's folder, which must be left out just
    // like damage.
    outside.replace(two + 13, 20, "../../../etc/passwd");
    WriteFile(place + "/index", outside);
    EXPECT_EQ(loaded(store, collection, &outcome), (Kept{{"one", true}}));
    EXPECT_FALSE(outcome);

    // An index that names another collection (two paths of one hash) gives nothing.
    std::string another = index;
    // Swapping the collection's name in the index makes it claim another collection. The whole
    // index is then refused, not just one version.
    another.replace(another.find("links.plv"), 9, "other.plv");
    WriteFile(place + "/index", another);
    EXPECT_EQ(loaded(store, collection, &outcome), Kept{});
    EXPECT_FALSE(outcome);
    // An index that cannot be read gives an empty history and a failed outcome.
    WriteFile(place + "/index", "garbage\n");
    EXPECT_EQ(loaded(store, collection, &outcome), Kept{});
    EXPECT_FALSE(outcome);
}

TEST(MergeBaseStore, NoPlaceToKeepIsAFailureValueOnly)
{
    TempDir dir;
    // A plain file where the state folder should be. The final check shows that no call overwrote
    // it.
    WriteFile(dir.file("state"), "a file, not a folder");
    MergeBaseHistory history;
    history.Add("base", true);
    const platform::FileIdentity copy{3, 4, 5};
    // Both a store whose folder is a file and one with an empty path must report every failure as
    // a returned value.
    for (const MergeBaseStore& store : {MergeBaseStore(dir.file("state")), MergeBaseStore("")}) {
        const KeptOutcome saved = store.Save(dir.file("links.plv"), history);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(saved.reason.empty());
        KeptOutcome outcome;
        EXPECT_EQ(loaded(store, dir.file("links.plv"), &outcome), Kept{});
        EXPECT_FALSE(store.Decline(dir.file("links.plv"), "copy.plv", copy));
        EXPECT_FALSE(store.IsDeclined(dir.file("links.plv"), "copy.plv", copy));
    }
    EXPECT_EQ(ReadFile(dir.file("state")), "a file, not a folder");
}

TEST(MergeBaseStore, DeclinedCopiesAreRememberedByNameAndContent)
{
    TempDir dir;
    const std::string collection = dir.file("links.plv");
    const std::string name = "links (conflicted copy 2026-12-17 093012).plv";
    const platform::FileIdentity copy{120, 1000, 0xabcdef};
    {
        MergeBaseStore store(dir.file("state"));
        // A copy can be declined before any version is saved, and the Save that follows must keep
        // that decline.
        ASSERT_TRUE(store.Decline(collection, name, copy));
        // Kept bases saved afterwards leave the declined copies alone.
        MergeBaseHistory history;
        history.Add("base", true);
        ASSERT_TRUE(store.Save(collection, history));
    }
    MergeBaseStore store(dir.file("state"));
    struct Case
    {
        std::string name;
        platform::FileIdentity identity;
        bool declined;
    };
    // Each row changes one thing from the declined copy. A new middle field alone still counts as
    // declined. A change to the first or last field, or another name, does not.
    const Case cases[] = {
        {name, copy, true},
        {name, {120, 2000, 0xabcdef}, true}, // written again with the same bytes
        {name, {120, 1000, 0xabcdee}, false},
        {name, {121, 1000, 0xabcdef}, false},
        {"links (conflicted copy 2026-12-18 093012).plv", copy, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.IsDeclined(collection, c.name, c.identity), c.declined) << c.name;
    // Declines belong to one collection: the same copy is not declined for another.
    EXPECT_FALSE(store.IsDeclined(dir.file("other.plv"), name, copy));
    EXPECT_EQ(loaded(store, collection), (Kept{{"base", true}}));

    // The oldest go when there are too many.
    for (std::size_t i = 0; i < MergeBaseStore::kDeclinedLimit; ++i)
        ASSERT_TRUE(store.Decline(collection, "copy" + std::to_string(i) + ".plv", copy));
    // After kDeclinedLimit newer declines, the first one is gone while the oldest of the new ones
    // stays. The list holds at most that many, and the oldest leaves first.
    EXPECT_FALSE(store.IsDeclined(collection, name, copy));
    EXPECT_TRUE(store.IsDeclined(collection, "copy0.plv", copy));
}

} // namespace
