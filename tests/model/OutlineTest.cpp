#include "model/TTovTreeNodes.h"
#include "model/TTovTreeStrings.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

TEST(Outline, AppendingLinesBuildsTheTreeByIndentation)
{
    TTovTreeNodes nodes;
    TTovTreeStrings lines(nodes);
    EXPECT_EQ(lines.Add("Root"), 0);
    EXPECT_EQ(lines.Add("\tChild"), 1);
    EXPECT_EQ(lines.Add("  Grandchild"), 2) << "a space counts one level like a tab";
    EXPECT_EQ(lines.Add("\x1A"), 3) << "the end-of-file mark adds nothing";
    lines.Add(" Second child");
    lines.Add("Second root");
    lines.Add("\tUnder second");
    lines.Add("\t\tDeep");
    lines.Add("Third root");
    ASSERT_EQ(lines.Count(), 8);
    const char* expected[] = {"Root",        "\tChild",       "\t\tGrandchild", "\tSecond child",
                              "Second root", "\tUnder second", "\t\tDeep",       "Third root"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lines.Get(i), expected[i]);

    EXPECT_THROW(lines.Add("\t\tToo deep"), ETreeViewError);
    TTovTreeNodes empty;
    TTovTreeStrings emptyLines(empty);
    EXPECT_THROW(emptyLines.Add("\t\tToo deep"), ETreeViewError);
    emptyLines.Add("\tFirst");
    EXPECT_EQ(empty.GetFirstNode()->Text(), "First");
}

TEST(Outline, LineOperationsWorkByAbsoluteIndex)
{
    TTovTreeNodes nodes;
    TTovTreeStrings lines(nodes);
    lines.Add("A");
    lines.Add("\tB");
    lines.Add("C");
    lines.Insert(1, "X");
    EXPECT_EQ(lines.Get(1), "\tX");
    int data = 0;
    lines.PutObject(2, &data);
    EXPECT_EQ(lines.GetObject(2), &data);
    lines.Delete(0);
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_THROW(lines.Get(1), ETreeViewError);
    EXPECT_THROW(lines.Insert(5, "Y"), ETreeViewError);
    lines.SetUpdateState(true);
    EXPECT_EQ(nodes.UpdateCount(), 1);
    lines.SetUpdateState(false);
    lines.Clear();
    EXPECT_EQ(nodes.Count(), 0);
}
