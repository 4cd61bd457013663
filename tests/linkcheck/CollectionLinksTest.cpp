/*
 * Tests CollectLinks, which lists the links of one category and all its subcategories, or of the
 * whole tree when given null. Each entry holds a backslash-joined category path, the link's index
 * within its category and its address. DeleteLinks and ReplaceAddresses apply such a list back to
 * the tree and return how many entries they acted on. The last test changes the tree after
 * collecting. It shows that an entry whose index has shifted is still found at the same category
 * path and address. An entry whose category was deleted or renamed, or whose address was edited,
 * acts on nothing.
 */
#include "linkcheck/CollectionLinks.h"
#include "model/TTovTreeNode.h"
#include "model/TTovTreeNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using linkcheck::CollectionLink;
using linkcheck::CollectLinks;

namespace {

// Adds to both parallel lists, so address i and description i stay one link.
void addLink(TTovTreeNode* category, const std::string& address, const std::string& description)
{
    category->LinkAddresses().Add(address);
    category->LinkDescriptions().Add(description);
}

// Copies a TStringList into a vector so gtest can compare and print it.
std::vector<std::string> entries(const TStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.emplace_back(list[i]);
    return texts;
}

std::vector<std::string> addresses(const TTovTreeNode* category)
{
    return entries(category->LinkAddresses());
}

std::vector<std::string> descriptions(const TTovTreeNode* category)
{
    return entries(category->LinkDescriptions());
}

// Work (a, b) > Tools (c) > Deep (d); Home (e).
class CollectionLinksTest : public testing::Test
{
protected:
    // Tree in insertion order: Work > Tools > Deep, then Home, with one or two links each as the
    // comment above lists.
    CollectionLinksTest()
    {
        work = nodes.AddChild(nullptr, "Work");
        tools = nodes.AddChild(work, "Tools");
        deep = nodes.AddChild(tools, "Deep");
        home = nodes.AddChild(nullptr, "Home");
        addLink(work, "http://a/", "A");
        addLink(work, "http://b/", "B");
        addLink(tools, "http://c/", "C");
        addLink(deep, "http://d/", "D");
        addLink(home, "http://e/", "E");
    }

    TTovTreeNodes nodes;
    TTovTreeNode* work;
    TTovTreeNode* tools;
    TTovTreeNode* deep;
    TTovTreeNode* home;
};

// Renders each collected link as "path index address" to compare whole lists at once.
std::vector<std::string> summary(const std::vector<CollectionLink>& links)
{
    std::vector<std::string> lines;
    for (const CollectionLink& link : links)
        lines.push_back(link.categoryPath + " " + std::to_string(link.index) + " " + link.address);
    return lines;
}

} // namespace

TEST_F(CollectionLinksTest, CollectsACategoryWithItsSubcategoriesOrAll)
{
    // From Tools, Deep's link comes too, but none of Work's own links. The indices count within
    // each category, so both entries show 0.
    EXPECT_EQ(summary(CollectLinks(nodes, tools)),
              (std::vector<std::string>{"Work\\Tools 0 http://c/", "Work\\Tools\\Deep 0 http://d/"}));
    EXPECT_EQ(summary(CollectLinks(nodes, nullptr)),
              (std::vector<std::string>{"Work 0 http://a/", "Work 1 http://b/", "Work\\Tools 0 http://c/",
                                        "Work\\Tools\\Deep 0 http://d/", "Home 0 http://e/"}));
    // An empty tree collects nothing.
    EXPECT_TRUE(CollectLinks(TTovTreeNodes(), nullptr).empty());
}

TEST_F(CollectionLinksTest, DeletesAddressAndDescriptionTogether)
{
    const auto links = CollectLinks(nodes, nullptr);
    // Entries 0, 1 and 4 are a, b and e. Their descriptions must go with them, leaving Work empty
    // and Tools untouched.
    EXPECT_EQ(linkcheck::DeleteLinks(nodes, {links[0], links[1], links[4]}), 3);
    EXPECT_TRUE(addresses(work).empty());
    EXPECT_TRUE(descriptions(work).empty());
    EXPECT_TRUE(addresses(home).empty());
    EXPECT_EQ(addresses(tools), std::vector<std::string>{"http://c/"});
}

TEST_F(CollectionLinksTest, ReplacesTheAddressAndKeepsTheDescription)
{
    const auto links = CollectLinks(nodes, nullptr);
    // Entry 1 is b; only its address changes and its description "B" stays.
    EXPECT_EQ(linkcheck::ReplaceAddresses(nodes, {{links[1], "https://b.example/"}}), 1);
    EXPECT_EQ(addresses(work), (std::vector<std::string>{"http://a/", "https://b.example/"}));
    EXPECT_EQ(descriptions(work), (std::vector<std::string>{"A", "B"}));
}

TEST_F(CollectionLinksTest, FollowsChangesMadeWhileTheCheckRan)
{
    const auto links = CollectLinks(nodes, nullptr);
    // A link added before the checked ones moves them; a category deleted takes its links;
    // a link whose address was edited is no longer the one checked.
    work->LinkAddresses().Insert(0, "http://new/");
    work->LinkDescriptions().Insert(0, "New");
    nodes.Delete(tools);
    home->LinkAddresses().Put(0, "http://edited/");

    // Of the four entries only b is deleted, so the result is 1. It is found at index 2 after the
    // insertion. c and d went with Tools, and e no longer matches the edited address.
    EXPECT_EQ(linkcheck::DeleteLinks(nodes, {links[1], links[2], links[3], links[4]}), 1);
    EXPECT_EQ(addresses(work), (std::vector<std::string>{"http://new/", "http://a/"}));
    EXPECT_EQ(descriptions(work), (std::vector<std::string>{"New", "A"}));
    EXPECT_EQ(addresses(home), std::vector<std::string>{"http://edited/"});

    // A category renamed is another place than the one checked.
    work->SetText("Job");
    // With Work renamed to "Job", entry 0 ("Work", a) matches nothing, so 0 replacements and the
    // addresses stay as they were.
    EXPECT_EQ(linkcheck::ReplaceAddresses(nodes, {{links[0], "http://z/"}}), 0);
    EXPECT_EQ(addresses(work), (std::vector<std::string>{"http://new/", "http://a/"}));
}
