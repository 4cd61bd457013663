#include "model/VersionAncestry.h"
#include "model/VersionLog.h"
#include "support/TestEnvironment.h"

#include "MergeOutline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::string bytes(const std::string& outline)
{
    TTovTreeNodes nodes;
    merge_outline::Parse(nodes, outline);
    std::ostringstream out;
    SaveToStream(nodes, out);
    return out.str();
}

// Versions named by a letter; each letter's bytes hash to the letter.
VersionKey v(char name, std::uint32_t step)
{
    return {static_cast<std::uint64_t>(name), step};
}

// What NewestShared gives, as letters and steps, in order of their keys.
std::string newest(const VersionAncestry& ancestry, const std::vector<VersionKey>& mine,
                   const std::vector<VersionKey>& theirs, const std::string& usable = "")
{
    std::vector<VersionKey> keys = ancestry.NewestShared(mine, theirs, [&](const VersionKey& key) {
        return usable.empty() || usable.find(static_cast<char>(key.hash)) != std::string::npos;
    });
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const VersionKey& key : keys)
        text += std::string(1, static_cast<char>(key.hash)) + std::to_string(key.step) + " ";
    return text;
}

// A start version a; b and c grew from it on two computers; d merged them on one, e on the
// other (a criss-cross); f added to d; and g is a's bytes again, saved after b: a link added and
// deleted again.
VersionAncestry history()
{
    VersionAncestry ancestry;
    ancestry.Add(v('a', 1), {});
    ancestry.Add(v('b', 2), {v('a', 1)});
    ancestry.Add(v('c', 2), {v('a', 1)});
    ancestry.Add(v('d', 3), {v('b', 2), v('c', 2)});
    ancestry.Add(v('e', 3), {v('c', 2), v('b', 2)});
    ancestry.Add(v('f', 4), {v('d', 3)});
    ancestry.Add(v('a', 3), {v('b', 2)});
    return ancestry;
}

} // namespace

TEST(VersionAncestry, TheNewestSharedVersionsOfTwoSides)
{
    const VersionAncestry ancestry = history();
    struct Case
    {
        std::vector<VersionKey> mine, theirs;
        std::string usable, expected;
    } cases[] = {
        {{v('b', 2)}, {v('c', 2)}, "", "a1 "},
        {{v('f', 4)}, {v('c', 2)}, "", "c2 "},
        {{v('d', 3)}, {v('e', 3)}, "", "b2 c2 "},         // both merged both: two newest
        {{v('d', 3)}, {v('e', 3)}, "abd", "b2 "},         // c not at hand: b alone
        {{v('f', 4)}, {v('c', 2)}, "abdf", "a1 "},        // c not at hand: the older a
        {{v('b', 2), v('c', 2)}, {v('c', 2)}, "", "c2 "}, // mine grew from both
        {{v('a', 3)}, {v('c', 2)}, "", "a1 "},            // a's bytes again, saved after b
        {{v('a', 3)}, {v('d', 3)}, "", "b2 "},            // ... which d grew from too
        {{{'a', 0}}, {v('d', 3)}, "", "b2 "},             // step 0: the newest save of those bytes
        {{v('x', 1)}, {v('d', 3)}, "", ""},               // unknown: nothing shared
    };
    for (const Case& c : cases)
        EXPECT_EQ(newest(ancestry, c.mine, c.theirs, c.usable), c.expected)
            << newest(ancestry, c.mine, {}, "") << "/ usable " << c.usable;
}

TEST(VersionAncestry, HeadsLeaveOutWhatTheOthersGrewFrom)
{
    const VersionAncestry ancestry = history();
    EXPECT_EQ(ancestry.Heads({v('b', 2), v('f', 4), v('c', 2)}), std::vector<VersionKey>{v('f', 4)});
    EXPECT_EQ(ancestry.Heads({v('d', 3), v('e', 3)}), (std::vector<VersionKey>{v('d', 3), v('e', 3)}));
    EXPECT_EQ(ancestry.Saved(7, {v('d', 3), v('b', 2)}), v(7, 4));
}

TEST(VersionAncestry, ReadsItsTextBackPassingOverLinesItCannotRead)
{
    const VersionAncestry ancestry = history();
    VersionAncestry read;
    read.Read(ancestry.Text() + "0000000000000061:9 zzz\r\n" + "not a line\n" + "0000000000000061:0\n" +
              "00000000000000ff:5 0000000000000066:4\r\n" + "0000000000000062");
    EXPECT_EQ(read.Size(), ancestry.Size() + 1);
    EXPECT_EQ(read.Text(), ancestry.Text() + "00000000000000ff:5 0000000000000066:4\n");
}

// Two computers added different links to the version one of them saved last; the other then
// merged a third's work and saved, so the newest version this computer holds is no ancestor of
// the copy. The base is the version both grew from, not the newest held.
TEST(VersionAncestry, TheBaseIsTheVersionBothGrewFromEvenWhenNewerOnesAreHeld)
{
    const std::string start = bytes("Work\n  - http://a\n");
    const std::string third = bytes("Work\n  - http://a\n  - http://t\n");
    const std::string mine = bytes("Work\n  - http://a\n  - http://t\n  - http://m\n");
    const std::string copy = bytes("Work\n  - http://a\n  - http://c\n");
    VersionAncestry ancestry;
    const VersionKey s = ancestry.Saved(VersionHash(start), {});
    ancestry.Add(s, {});
    const VersionKey t = ancestry.Saved(VersionHash(third), {s});
    ancestry.Add(t, {s});
    const VersionKey m = ancestry.Saved(VersionHash(mine), {t});
    ancestry.Add(m, {t});
    const VersionKey c = ancestry.Saved(VersionHash(copy), {s});
    ancestry.Add(c, {s});
    std::map<std::uint64_t, const std::string*> held{
        {s.hash, &start}, {t.hash, &third}, {m.hash, &mine}, {c.hash, &copy}};
    auto bytesOf = [&](std::uint64_t hash) -> const std::string* {
        const auto it = held.find(hash);
        return it == held.end() ? nullptr : it->second;
    };
    EXPECT_EQ(AncestralBase(ancestry, {m}, {c}, bytesOf), start);
    held.erase(s.hash);
    EXPECT_EQ(AncestralBase(ancestry, {m}, {c}, bytesOf), std::nullopt);
}

TEST(VersionLog, RecordsOnlyInAFolderASyncServiceKeepsAndReadsEveryComputersLog)
{
    const TempDir dir;
    const std::string plain = dir.file("links.plv");
    EXPECT_FALSE(VersionLog(plain, "pc1").Records());
    EXPECT_FALSE(InSyncedFolder(plain));
    std::filesystem::create_directories(dir.path() / "Sync" / "deep");
    WriteFile(dir.file("Sync/.stfolder"), "");
    const std::string synced = dir.file("Sync/deep/links.plv");
    EXPECT_TRUE(InSyncedFolder(synced));
    const VersionLog first(synced, "pc1"), second(synced, "pc2");
    EXPECT_TRUE(first.Records());
    EXPECT_EQ(first.Folder(), dir.file("Sync/deep/.links.plv.versions"));
    ASSERT_TRUE(first.Append(v('a', 1), {}));
    ASSERT_TRUE(second.Append(v('b', 2), {v('a', 1)}));
    ASSERT_TRUE(first.Append(v('c', 2), {v('a', 1)}));
    EXPECT_EQ(ReadFile(first.Folder() + "/pc1.log"),
              "0000000000000061:1\n0000000000000063:2 0000000000000061:1\n");
    EXPECT_EQ(first.Read().Text(), VersionAncestry::Line(v('a', 1), {}) +
                                       VersionAncestry::Line(v('b', 2), {v('a', 1)}) +
                                       VersionAncestry::Line(v('c', 2), {v('a', 1)}));
    // Once the folder is there, a copy of the collection kept elsewhere records as well; a
    // computer name that is no plain name records nothing.
    std::filesystem::create_directories(dir.path() / ".links.plv.versions");
    EXPECT_TRUE(VersionLog(plain, "pc1").Records());
    EXPECT_FALSE(VersionLog(plain, "../pc1").Records());
    for (const char* marker : {".dropbox", "._sync_0a1b.db", ".owncloudsync.log"}) {
        const TempDir other;
        WriteFile(other.file(marker), "");
        EXPECT_TRUE(InSyncedFolder(other.file("links.plv"))) << marker;
    }
}

TEST(VersionLog, KeepsItsLastRecords)
{
    const TempDir dir;
    std::filesystem::create_directories(dir.path() / ".links.plv.versions");
    const VersionLog log(dir.file("links.plv"), "pc1", 10);
    for (std::uint32_t step = 1; step <= 20; ++step)
        ASSERT_TRUE(log.Append(v('a', step), {v('a', step - 1)}));
    EXPECT_EQ(log.Read().Size(), 20u);
    ASSERT_TRUE(log.Append(v('a', 21), {v('a', 20)}));
    const VersionAncestry read = log.Read();
    EXPECT_EQ(read.Size(), 10u);
    EXPECT_TRUE(read.Knows(v('a', 21)));
    EXPECT_FALSE(read.Knows(v('a', 11)));
}

TEST(VersionLog, KeepsTheFilesOfItsLastSavesWhereEveryComputerFindsThem)
{
    const TempDir dir;
    std::filesystem::create_directories(dir.path() / ".links.plv.versions");
    const VersionLog first(dir.file("links.plv"), "pc1"), second(dir.file("links.plv"), "pc2");
    auto save = [](const VersionLog& log, const std::string& outline, std::uint32_t step) {
        const std::string saved = bytes(outline);
        EXPECT_TRUE(log.Append({VersionHash(saved), step}, {}));
        EXPECT_TRUE(log.KeepBytes(saved, 3));
        return saved;
    };
    const std::string theirs = save(second, "Theirs\n", 1);
    std::vector<std::string> mine;
    for (std::uint32_t step = 1; step <= 5; ++step)
        mine.push_back(save(first, "Mine " + std::to_string(step) + "\n", step));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(first.Folder()))
        files += entry.path().extension() == ".plv";
    EXPECT_EQ(files, 4); // the last three saves here, the one there
    EXPECT_EQ(first.Bytes(VersionHash(theirs)), theirs);
    EXPECT_EQ(second.Bytes(VersionHash(mine[4])), mine[4]);
    EXPECT_EQ(first.Bytes(VersionHash(mine[1])), std::nullopt);
    // A file still on its way from the other computer is not taken for the version.
    const std::string name = "/pc2-" + HexName(VersionHash(theirs)) + ".plv";
    WriteFile(first.Folder() + name, theirs.substr(0, theirs.size() / 2));
    EXPECT_EQ(first.Bytes(VersionHash(theirs)), std::nullopt);
}

TEST(ThisComputer, KeepsOneNameInTheStateFolder)
{
    const TempDir dir;
    const testing_support::ScopedEnvironment state("XDG_STATE_HOME", dir.path());
    const std::string name = ThisComputer();
    EXPECT_EQ(name.size(), 16u);
    EXPECT_EQ(ThisComputer(), name);
    EXPECT_EQ(ReadFile(dir.file("pelvor/computer")), name + "\n");
}
