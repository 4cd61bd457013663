#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each link as "address:description", in order; a link past the end of a short description
// list shows as "address:-".
std::string links(const TTovTreeNode& node)
{
    std::string text;
    const TStringList& descriptions = node.LinkDescriptions();
    for (int i = 0; i < node.LinkAddresses().Count(); ++i) {
        text += std::string(node.LinkAddresses()[i]) + ":" +
                (i < descriptions.Count() ? std::string(descriptions[i]) : std::string("-")) + " ";
    }
    if (descriptions.Count() > node.LinkAddresses().Count())
        text += "+" + std::to_string(descriptions.Count() - node.LinkAddresses().Count());
    return text;
}

struct LinkCase
{
    const char* name;
    std::function<void(TTovTreeNode&)> change;
    const char* expected;
};

class LinkHelpers : public testing::TestWithParam<LinkCase>
{
protected:
    void SetUp() override
    {
        node = nodes.AddChild(nullptr, "Category");
        for (const char* link : {"a", "b", "c"}) {
            node->LinkAddresses().Add(link);
            node->LinkDescriptions().Add(std::string(1, static_cast<char>(link[0] - 'a' + 'A')));
        }
    }

    TTovTreeNodes nodes;
    TTovTreeNode* node = nullptr;
};

const LinkCase kChanges[] = {
    {"AddAppends", [](TTovTreeNode& n) { EXPECT_EQ(n.AddLink("x", "X"), 3); }, "a:A b:B c:C x:X "},
    {"InsertAtTheFront", [](TTovTreeNode& n) { n.InsertLink(0, "x", "X"); }, "x:X a:A b:B c:C "},
    {"InsertInTheMiddle", [](TTovTreeNode& n) { n.InsertLink(1, "x", "X"); }, "a:A x:X b:B c:C "},
    {"InsertAtTheEnd", [](TTovTreeNode& n) { n.InsertLink(3, "x", "X"); }, "a:A b:B c:C x:X "},
    {"InsertEmptyTexts", [](TTovTreeNode& n) { n.InsertLink(1, "", ""); }, "a:A : b:B c:C "},
    {"ReplaceInPlace", [](TTovTreeNode& n) { n.ReplaceLink(2, "x", "X"); }, "a:A b:B x:X "},
    {"DeleteFirst", [](TTovTreeNode& n) { n.DeleteLink(0); }, "b:B c:C "},
    {"DeleteLast", [](TTovTreeNode& n) { n.DeleteLink(2); }, "a:A b:B "},
    {"MoveFirstToLast", [](TTovTreeNode& n) { n.MoveLink(0, 2); }, "b:B c:C a:A "},
    {"MoveLastToFirst", [](TTovTreeNode& n) { n.MoveLink(2, 0); }, "c:C a:A b:B "},
    {"MoveDownByOneSwaps", [](TTovTreeNode& n) { n.MoveLink(1, 2); }, "a:A c:C b:B "},
    {"MoveUpByOneSwaps", [](TTovTreeNode& n) { n.MoveLink(1, 0); }, "b:B a:A c:C "},
    {"MoveInPlace", [](TTovTreeNode& n) { n.MoveLink(1, 1); }, "a:A b:B c:C "},
};

TEST_P(LinkHelpers, BothListsChangeAlike)
{
    const std::uint64_t addresses = node->LinkAddresses().Version();
    const std::uint64_t descriptions = node->LinkDescriptions().Version();
    GetParam().change(*node);
    EXPECT_EQ(links(*node), GetParam().expected);
    EXPECT_EQ(node->LinkCount(), node->LinkAddresses().Count());
    // Whatever follows the lists (an index of the addresses, a search) learns of the change from
    // the lists themselves.
    if (std::string(GetParam().name) != "MoveInPlace") {
        EXPECT_NE(node->LinkAddresses().Version(), addresses);
        EXPECT_NE(node->LinkDescriptions().Version(), descriptions);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkHelpers, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

const LinkCase kRefused[] = {
    {"InsertBeforeTheFront", [](TTovTreeNode& n) { n.InsertLink(-1, "x", "X"); }, "-1"},
    {"InsertPastTheEnd", [](TTovTreeNode& n) { n.InsertLink(4, "x", "X"); }, "4"},
    {"ReplacePastTheEnd", [](TTovTreeNode& n) { n.ReplaceLink(3, "x", "X"); }, "3"},
    {"DeleteBeforeTheFront", [](TTovTreeNode& n) { n.DeleteLink(-1); }, "-1"},
    {"DeletePastTheEnd", [](TTovTreeNode& n) { n.DeleteLink(3); }, "3"},
    {"MoveFromPastTheEnd", [](TTovTreeNode& n) { n.MoveLink(3, 0); }, "3"},
    {"MoveToPastTheEnd", [](TTovTreeNode& n) { n.MoveLink(0, 3); }, "3"},
    {"ReadPastTheEnd", [](TTovTreeNode& n) { n.LinkDescription(3); }, "3"},
};

class RefusedLinkChange : public LinkHelpers
{
};

TEST_P(RefusedLinkChange, RaisesTheListErrorAndChangesNeitherList)
{
    try {
        GetParam().change(*node);
        ADD_FAILURE() << "no error";
    } catch (const EListError& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string("List index out of bounds (") + GetParam().expected + ")");
    }
    EXPECT_EQ(links(*node), "a:A b:B c:C ");
}

INSTANTIATE_TEST_SUITE_P(Links, RefusedLinkChange, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A description list that fell short of the addresses (written by hand, or by an old routine):
// a change gives the links without one an empty description first, so the lists end in step.
const LinkCase kShortDescriptions[] = {
    {"Add", [](TTovTreeNode& n) { n.AddLink("x", "X"); }, "a:A b: c: x:X "},
    {"InsertAtTheFront", [](TTovTreeNode& n) { n.InsertLink(0, "x", "X"); }, "x:X a:A b: c: "},
    {"DeleteLast", [](TTovTreeNode& n) { n.DeleteLink(2); }, "a:A b: "},
    {"MoveLastToFirst", [](TTovTreeNode& n) { n.MoveLink(2, 0); }, "c: a:A b: "},
    {"ReplaceLast", [](TTovTreeNode& n) { n.ReplaceLink(2, "x", "X"); }, "a:A b: x:X "},
};

class ShortDescriptionList : public LinkHelpers
{
protected:
    void SetUp() override
    {
        LinkHelpers::SetUp();
        node->LinkDescriptions().Delete(2);
        node->LinkDescriptions().Delete(1);
    }
};

TEST_P(ShortDescriptionList, EndsInStep)
{
    EXPECT_EQ(node->LinkDescription(2), "") << "a link without a description reads as an empty one";
    GetParam().change(*node);
    EXPECT_EQ(links(*node), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Links, ShortDescriptionList, testing::ValuesIn(kShortDescriptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkHelpersOfAnEmptyCategory, FirstLinkGoesAtIndexZero)
{
    TTovTreeNodes nodes;
    TTovTreeNode* node = nodes.AddChild(nullptr, "Empty");
    EXPECT_EQ(node->LinkCount(), 0);
    EXPECT_THROW(node->DeleteLink(0), EListError);
    node->InsertLink(0, "x", "X");
    EXPECT_EQ(links(*node), "x:X ");
    EXPECT_EQ(node->LinkAddress(0), "x");
    EXPECT_EQ(node->LinkDescription(0), "X");
}

} // namespace
