#include "MergeRandom.h"

#include "model/CollectionMerge.h"

#include <gtest/gtest.h>

using namespace merge_random;

namespace {

std::string merged(const TTovTreeNodes& base, const TTovTreeNodes& mine, const TTovTreeNodes& theirs,
                   TTovTreeNodes& out)
{
    MergeCollections(base, mine, theirs, out);
    return Bytes(out);
}

} // namespace

// Over random pairs of edit sequences from one random collection: a merge with an unchanged
// side gives the other side, the same edits on both sides give those edits, nothing added is
// lost, and which side is mine changes no link's presence.
TEST(CollectionMergeProperties, HoldOverRandomEditPairs)
{
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        Editor baseEditor(rng, "base"), x(rng, "x"), y(rng, "y");
        TTovTreeNodes base, mine, theirs, out, swapped;
        baseEditor.Fill(base, 2 + baseEditor.pick(8), baseEditor.pick(40));
        const std::string baseBytes = Bytes(base);
        Load(mine, baseBytes);
        Load(theirs, baseBytes);
        for (int n = 1 + x.pick(8); n > 0; --n)
            x.Edit(mine);
        for (int n = 1 + y.pick(8); n > 0; --n)
            y.Edit(theirs);
        const std::string mineBytes = Bytes(mine), theirsBytes = Bytes(theirs);

        ASSERT_EQ(merged(base, mine, base, out), mineBytes);
        ASSERT_EQ(merged(base, base, theirs, out), theirsBytes);
        ASSERT_EQ(merged(base, mine, mine, out), mineBytes);

        merged(base, mine, theirs, out);
        const std::vector<std::string> keys = AddressKeys(out), baseKeys = AddressKeys(base);
        for (const TTovTreeNodes* side : {&mine, &theirs})
            for (const std::string& key : AddressKeys(*side))
                if (!std::binary_search(baseKeys.begin(), baseKeys.end(), key)) {
                    ASSERT_TRUE(std::binary_search(keys.begin(), keys.end(), key)) << key;
                }
        MergeCollections(base, theirs, mine, swapped);
        ASSERT_EQ(AddressKeys(swapped), keys);
    }
}
