#include "MergeOutline.h"

#include "model/CollectionMerge.h"

#include <gtest/gtest.h>

using merge_outline::ConflictLines;
using merge_outline::Parse;
using merge_outline::Print;

namespace {

struct MergeCase
{
    const char* name;
    std::string base, mine, theirs;
    std::string expected;
    // Each conflict as "kind path address", in the order the merge lists them.
    std::vector<std::string> conflicts;
};

MergeResult merge(const std::string& base, const std::string& mine, const std::string& theirs,
                  std::string& merged)
{
    TTovTreeNodes b, m, t, out;
    Parse(b, base);
    Parse(m, mine);
    Parse(t, theirs);
    MergeResult result = MergeCollections(b, m, t, out);
    merged = Print(out);
    return result;
}

const std::string kBase = "Work [w.bmp]\n"
                          "  - http://a | A\n"
                          "  - http://b | B\n"
                          "  - http://c | C\n"
                          "  Tools\n"
                          "    - http://t | T\n"
                          "Home\n"
                          "  - http://h | H\n";

// One row per pair of concurrent edits.
const MergeCase kCases[] = {
    {"OnlyMine",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  - http://new | N\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\n",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  - http://new | N\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\n",
     {}},
    {"OnlyTheirs",
     kBase,
     kBase,
     "Job [j.bmp]\n  - http://a | A\n  - http://c | C2\n  Tools\n    - http://t | T\nHome\n  - http://h | "
     "H\n",
     "Job [j.bmp]\n  - http://a | A\n  - http://c | C2\n  Tools\n    - http://t | T\nHome\n  - http://h | "
     "H\n",
     {}},
    {"BothAddDifferent",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://m | M\n  - http://b | B\n  - http://c | C\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://x | X\n  - http://c | C\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\nPlay\n  - http://p\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://m | M\n  - http://b | B\n  - http://x | X\n  - http://c | "
     "C\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\nPlay\n  - http://p\n",
     {}},
    {"BothAddTheSame",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  - http://same | S\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\n  - http://both | mine's\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  - HTTP://SAME | S\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\n  - http://both | theirs'\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  - http://same | S\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\n  - http://both | mine's / ---------- / theirs'\n",
     {"both-descriptions Home http://both"}},
    {"DeleteVersusUntouched",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://c | C\n  Tools\n    - http://t | T\n",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://c | C\n  Tools\n    - http://t | T\n",
     {}},
    {"DeleteVersusEdit",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://c | C\n  Tools\n    - http://t | T\nHome\n  - http://h | "
     "H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B edited\n  - http://c | C\n  Tools\n    - http://t | "
     "T\n"
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B edited\n  - http://c | C\n  Tools\n    - http://t | "
     "T\n"
     "Home\n  - http://h | H\n",
     {"deleted-and-edited Work http://b"}},
    {"DescriptionVersusDescription",
     kBase,
     "Work [w.bmp]\n  - http://a | A mine\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A theirs\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | "
     "T\n"
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A mine / ---------- / A theirs\n  - http://b | B\n  - http://c | C\n"
     "  Tools\n    - http://t | T\nHome\n  - http://h | H\n",
     {"both-descriptions Work http://a"}},
    {"RenameVersusAddInside",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Utilities\n    - http://t | T\n"
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "    - http://u | U\nHome\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Utilities\n    - http://t | T\n"
     "    - http://u | U\nHome\n  - http://h | H\n",
     {}},
    {"MoveCategoryVersusAddInside",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\nHome\n  - http://h | H\n"
     "  Tools\n    - http://t | T\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "    Sub\nHome\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\nHome\n  - http://h | H\n"
     "  Tools\n    - http://t | T\n    Sub\n",
     {}},
    {"LinkMovedVersusDescriptionEdited",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://c | C\n  Tools\n    - http://t | T\nHome\n  - http://h | H\n"
     "  - http://b | B\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B edited\n  - http://c | C\n  Tools\n    - http://t | "
     "T\n"
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://c | C\n  Tools\n    - http://t | T\nHome\n  - http://h | H\n"
     "  - http://b | B edited\n",
     {}},
    {"ReorderOnOneSide",
     kBase,
     "Work [w.bmp]\n  - http://c | C\n  - http://b | B\n  - http://a | A\n  Tools\n    - http://t | T\n"
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://x | X\n  - http://c | C\n  Tools\n"
     "    - http://t | T\nHome\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://c | C\n  - http://b | B\n  - http://x | X\n  - http://a | A\n  Tools\n"
     "    - http://t | T\nHome\n  - http://h | H\n",
     {}},
    {"CategoryDeletedVersusLinkAddedInside",
     kBase,
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "    - http://new | N\nHome\n  - http://h | H\n",
     "Work [w.bmp]\n  Tools\n    - http://new | N\nHome\n  - http://h | H\n",
     {"added-into-deleted Work\\Tools", "added-into-deleted Work"}},
    {"CategoryDeletedVersusRenamed",
     kBase,
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Gadgets\n    - http://t | T\n"
     "Home\n  - http://h | H\n",
     "Work [w.bmp]\n  Gadgets\nHome\n  - http://h | H\n",
     {"category-deleted-and-changed Work\\Gadgets", "added-into-deleted Work"}},
    {"CategoryMovedDifferentlyOnBothSides",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\nHome\n  - http://h | H\n"
     "  Tools\n    - http://t | T\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\nHome\n  - http://h | H\n"
     "Tools\n  - http://t | T\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\nHome\n  - http://h | H\n"
     "  Tools\n    - http://t | T\n",
     {"moved-both Home\\Tools"}},
    {"IconVersusIcon",
     kBase,
     "Work [mine.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "Home [home.bmp]\n  - http://h | H\n",
     "Work [theirs.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "Home\n  - http://h | H\n",
     "Work [mine.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "Home [home.bmp]\n  - http://h | H\n",
     {"icon-both Work"}},
    {"SameLinkAddedIntoDifferentCategories",
     kBase,
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  - http://n | N\n  Tools\n"
     "    - http://t | T\nHome\n  - http://h | H\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
     "Home\n  - http://h | H\n  - http://n | N\n",
     "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  - http://n | N\n  Tools\n"
     "    - http://t | T\nHome\n  - http://h | H\n",
     {"moved-both Work http://n"}},
    // Mine kept too few of its links for them to find it; theirs' new caption does.
    {"CategoryRenamedAlikeWhileOneSideDeletedMostOfItsLinks",
     "Games\n  - http://a\n  - http://b\n  - http://c\n  - http://d\n  - http://e\n",
     "Play\n  - http://a\n  - http://b\n",
     "Play\n  - http://a\n  - http://b\n  - http://c\n  - http://d\n  - http://e\n  - http://f\n",
     "Play\n  - http://a\n  - http://b\n  - http://f\n",
     {}},
    // Mine renamed News and made a new News: the links tell which is the base's.
    {"CaptionGivenToAnotherCategory",
     "News\n  - http://a\n  - http://b\n",
     "Old news\n  - http://a\n  - http://b\nNews\n  - http://x\n",
     "News\n  - http://a\n  - http://b\n  - http://c\n",
     "Old news\n  - http://a\n  - http://b\n  - http://c\nNews\n  - http://x\n",
     {}},
    // Mine filed a category's links into a new category inside it: it is still the base's.
    {"LinksMovedIntoANewCategoryInside",
     "Tools\n  - http://a\n  - http://b\n  Sub\n    - http://s\n",
     "Tools\n  Sub\n    - http://s\n  New\n    - http://a\n    - http://b\n",
     "Tools\n  - http://a\n  - http://b\n  - http://t\n  Sub\n    - http://s\n",
     "Tools\n  - http://t\n  Sub\n    - http://s\n  New\n    - http://a\n    - http://b\n",
     {}},
    // One link is too little to tell that a caption went to another category.
    {"OnlyLinkMovedIntoANewCategory",
     "Tools\n  - http://a\n  Sub\n    - http://s\nHome\n",
     "Tools\n  Sub\n    - http://s\nHome\nNew\n  - http://a\n",
     "Tools\n  - http://a\n  - http://t\n  Sub\n    - http://s\nHome\n",
     "Tools\n  - http://t\n  Sub\n    - http://s\nHome\nNew\n  - http://a\n",
     {}},
    // Theirs made anew the category that mine renamed to the same caption: one category.
    {"CategoryMadeWhereTheOtherSideRenamedOne",
     "Tools\n  Work\n  Work\n",
     "Tools\n  Work\n  News\n",
     "Tools\n  Work\n  News\n    - http://n\n  Work\n",
     "Tools\n  Work\n  News\n    - http://n\n",
     {}},
    // "Ссылки" and "Описание" in Windows-1251 in the base and mine, in UTF-8 in theirs.
    {"Windows1251VersusUtf8Caption",
     "\xD1\xF1\xFB\xEB\xEA\xE8\n  - http://a | \xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5\n",
     "\xD1\xF1\xFB\xEB\xEA\xE8\n  - http://a | \xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5\n  - http://m\n",
     "Ссылки\n  - http://a | Описание\n  - http://t\n",
     "Ссылки\n  - http://a | Описание\n  - http://m\n  - http://t\n",
     {}},
};

class MergeTable : public testing::TestWithParam<MergeCase>
{
};

} // namespace

TEST_P(MergeTable, MergesBothSidesEdits)
{
    const MergeCase& c = GetParam();
    std::string merged;
    const MergeResult result = merge(c.base, c.mine, c.theirs, merged);
    EXPECT_EQ(merged, c.expected);
    EXPECT_EQ(ConflictLines(result), c.conflicts);
}

INSTANTIATE_TEST_SUITE_P(ConcurrentEdits, MergeTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(CollectionMerge, CountsWhatChangedInMine)
{
    std::string merged;
    const MergeResult result = merge(
        kBase,
        "Work [w.bmp]\n  - http://a | A\n  - http://b | B\n  - http://c | C\n  Tools\n    - http://t | T\n"
        "Home\n  - http://h | H\n  - http://mine\n",
        "Job [w.bmp]\n  - http://a | A2\n  - http://c | C\n  - http://new\n  - http://new2\nHome\n"
        "  - http://h | H\n  Tools\n    - http://t | T\n",
        merged);
    EXPECT_EQ(result.counts.added, 2);
    EXPECT_EQ(result.counts.deleted, 1);
    EXPECT_EQ(result.counts.moved, 1);
    EXPECT_EQ(result.counts.changed, 2) << "the renamed category and the new description";
    EXPECT_EQ(result.counts.baseLinks, 5);
    EXPECT_EQ(result.counts.baseLinksDeleted, 1);
    EXPECT_TRUE(result.conflicts.empty());
}

TEST(CollectionMerge, WithoutABaseNothingIsDeletedAndDifferencesAreReported)
{
    std::string merged;
    const MergeResult result = merge("", "Work\n  - http://a | A\n  - http://b | B\nHome\n  - http://h\n",
                                     "Work\n  - http://b | B other\n  - http://c | C\nGames\n", merged);
    EXPECT_EQ(merged, "Work\n  - http://a | A\n  - http://b | B / ---------- / B other\n  - http://c | C\n"
                      "Home\n  - http://h\nGames\n");
    EXPECT_EQ(ConflictLines(result), std::vector<std::string>{"both-descriptions Work http://b"});
    EXPECT_EQ(result.counts.deleted, 0);
}

TEST(CollectionMerge, MovesThatWouldMakeACycleKeepMinesPlace)
{
    std::string merged;
    const MergeResult result = merge("A\nB\n", "A\n  B\n", "B\n  A\n", merged);
    EXPECT_EQ(merged, "A\n  B\n");
    EXPECT_FALSE(result.conflicts.empty());
}
