/*
 * Checks that nested TreeUpdateBlock guards hold the update count until the outermost one ends,
 * even when an exception unwinds them, and that the control sees one lock and one unlock.
 */
#include "model/TreeUpdateBlock.h"

#include "RecordingControl.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(TreeUpdateBlock, HoldsTheRedrawingUntilTheOutermostBlockEndsEvenByAnError)
{
    RecordingControl control;
    TTovTreeNodes nodes(&control);
    EXPECT_THROW(
        {
            TreeUpdateBlock outer(nodes);
            {
                TreeUpdateBlock inner(nodes);
                nodes.AddChild(nullptr, "added");
            }
            EXPECT_EQ(nodes.UpdateCount(), 1);
            throw std::runtime_error("the work failed");
        },
        std::runtime_error);
    EXPECT_EQ(nodes.UpdateCount(), 0);
    EXPECT_EQ(control.events, (std::vector<std::string>{"lock", "unlock"}));
}
