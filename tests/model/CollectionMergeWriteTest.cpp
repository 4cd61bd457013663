#include "MergeOutline.h"
#include "MergeRandom.h"

#include "model/CollectionMerge.h"

#include <gtest/gtest.h>

#include <sstream>

using merge_outline::ConflictLines;
using merge_outline::Parse;
using merge_outline::Print;

namespace {

std::string countLine(const MergeCounts& c)
{
    return std::to_string(c.added) + " " + std::to_string(c.deleted) + " " + std::to_string(c.moved) + " " +
           std::to_string(c.changed) + " " + std::to_string(c.baseLinks) + " " +
           std::to_string(c.baseLinksDeleted);
}

// The merge written straight to a stream gives the bytes of the merged collection saved, and
// the same counts and conflicts.
void expectSameWritten(const TTovTreeNodes& base, const TTovTreeNodes& mine, const TTovTreeNodes& theirs)
{
    TTovTreeNodes merged;
    const MergeResult built = MergeCollections(base, mine, theirs, merged);
    std::ostringstream written;
    const MergeResult streamed = MergeCollectionsToStream(base, mine, theirs, written);
    EXPECT_EQ(written.str(), merge_random::Bytes(merged));
    EXPECT_EQ(countLine(streamed.counts), countLine(built.counts));
    EXPECT_EQ(ConflictLines(streamed), ConflictLines(built));
}

struct PairingCase
{
    const char* name;
    std::string base, mine, theirs;
    std::string expected;
    std::vector<std::string> conflicts;
};

// Links of one address in one category pair in turn, the k-th with the k-th, also where the
// category changed in its middle and the same address stands both before and after the change:
// mine deletes the first of two equal addresses (in other spellings in some rows) and keeps the
// second with the first one's place taken, while theirs edits the second. Mine's remaining
// link is the first one edited, and the second, deleted by mine, stays for theirs' edit.
const PairingCase kPairingCases[] = {
    {"SameSpelling",
     "C\n  - http://a | 1\n  - http://c | C\n  - http://a | 2\n",
     "C\n  - http://c | C\n  - http://a | 2\n",
     "C\n  - http://a | 1\n  - http://c | C\n  - http://a | t\n",
     "C\n  - http://c | C\n  - http://a | t\n  - http://a | 2\n",
     {"deleted-and-edited C http://a"}},
    {"LetterCase",
     "C\n  - http://x | X\n  - http://A.example | 1\n  - http://y | Y\n  - http://a.example | 2\n",
     "C\n  - http://y | Y\n  - http://a.example | 2\n",
     "C\n  - http://x | X\n  - http://A.example | 1\n  - http://y | Y\n  - http://a.example | t\n",
     "C\n  - http://y | Y\n  - http://a.example | t\n  - http://a.example | 2\n",
     {"deleted-and-edited C http://a.example"}},
    {"Windows1251AndUtf8",
     "C\n  - http://\xc0.example | 1\n  - http://c | C\n  - http://\xd0\x90.example | 2\n",
     "C\n  - http://c | C\n  - http://\xd0\x90.example | 2\n",
     "C\n  - http://\xc0.example | 1\n  - http://c | C\n  - http://\xd0\x90.example | t\n",
     "C\n  - http://c | C\n  - http://\xd0\x90.example | t\n  - http://\xd0\x90.example | 2\n",
     {"deleted-and-edited C http://\xd0\x90.example"}},
    // A second link of an address added in the middle is new: the one address of the base
    // stays paired with the first.
    {"AddedInTheMiddle",
     "C\n  - http://a | 1\n  - http://b | B\n  - http://c | C\n",
     "C\n  - http://a | 1\n  - http://b | B\n  - http://a | new\n  - http://c | C\n",
     "C\n  - http://a | 1\n  - http://b | B\n  - http://c | theirs\n",
     "C\n  - http://a | 1\n  - http://b | B\n  - http://a | new\n  - http://c | theirs\n",
     {}},
};

} // namespace

TEST(CollectionMergePairing, EqualAddressesPairInTurnWhereACategoryChangedInItsMiddle)
{
    for (const PairingCase& row : kPairingCases) {
        SCOPED_TRACE(row.name);
        TTovTreeNodes base, mine, theirs, out;
        Parse(base, row.base);
        Parse(mine, row.mine);
        Parse(theirs, row.theirs);
        const MergeResult result = MergeCollections(base, mine, theirs, out);
        EXPECT_EQ(Print(out), row.expected);
        EXPECT_EQ(ConflictLines(result), row.conflicts);
        expectSameWritten(base, mine, theirs);
    }
}

// Over random edit pairs, with the sides swapped and without a base.
TEST(CollectionMergeToStream, WritesTheMergedCollectionsBytes)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        merge_random::Editor baseEditor(rng, "base"), x(rng, "x"), y(rng, "y");
        TTovTreeNodes base, mine, theirs, empty;
        baseEditor.Fill(base, 2 + baseEditor.pick(8), baseEditor.pick(40));
        const std::string baseBytes = merge_random::Bytes(base);
        merge_random::Load(mine, baseBytes);
        merge_random::Load(theirs, baseBytes);
        for (int n = 1 + x.pick(8); n > 0; --n)
            x.Edit(mine);
        for (int n = 1 + y.pick(8); n > 0; --n)
            y.Edit(theirs);
        expectSameWritten(base, mine, theirs);
        expectSameWritten(base, theirs, mine);
        expectSameWritten(empty, mine, theirs);
        if (HasFailure())
            return;
    }
}
