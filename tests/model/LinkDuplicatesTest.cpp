#include "model/LinkDuplicates.h"
#include "model/SameLink.h"
#include "model/TTovTreeNodes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The groups by comparing every link with every other: the answer the fast search must give.
std::vector<TDuplicateGroup> plainGroups(const TTovTreeNodes& nodes)
{
    std::vector<TLinkPlace> links;
    for (TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        for (int i = 0; i < node->LinkAddresses().Count(); ++i)
            links.push_back({node, i});
    std::vector<bool> taken(links.size());
    std::vector<TDuplicateGroup> groups;
    const auto address = [](const TLinkPlace& p) { return p.category->LinkAddresses()[p.link]; };
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (taken[i])
            continue;
        TDuplicateGroup group{links[i]};
        for (std::size_t j = i + 1; j < links.size(); ++j)
            if (!taken[j] && IsSameLink(address(links[i]), address(links[j]))) {
                taken[j] = true;
                group.push_back(links[j]);
            }
        if (group.size() > 1)
            groups.push_back(group);
    }
    return groups;
}

} // namespace

TEST(LinkDuplicates, GroupsAsComparingEveryPairWould)
{
    std::mt19937 random(20261217);
    const char* const spellings[] = {"http://a.example/",
                                     "HTTP://A.example",
                                     "http://a.example:80/?utm_source=x",
                                     "https://a.example/",
                                     "a.example",
                                     "http://a.example/#top",
                                     "http://a.example/x?b=1&a=2",
                                     "http://a.example/x/?a=2&b=1",
                                     "http://a.example/X",
                                     "/home/anna/a.html",
                                     "mailto:anna@a.example"};
    TTovTreeNodes nodes;
    for (int c = 0; c < 40; ++c) {
        const int count = nodes.Count();
        TTovTreeNode* parent =
            count && random() % 2 ? nodes.GetNodeFromIndex(static_cast<int>(random() % count)) : nullptr;
        TTovTreeNode* node = nodes.AddChild(parent, "c");
        for (int l = static_cast<int>(random() % 5); l > 0; --l)
            node->LinkAddresses().Add(spellings[random() % std::size(spellings)]);
    }
    const std::vector<TDuplicateGroup> groups = FindDuplicateLinks(nodes);
    EXPECT_FALSE(groups.empty());
    EXPECT_EQ(groups, plainGroups(nodes));
}

TEST(LinkDuplicates, FindsAnotherLinkOfTheSameAddressButNotTheOneEdited)
{
    TTovTreeNodes nodes;
    TTovTreeNode* a = nodes.AddChild(nullptr, "A");
    TTovTreeNode* b = nodes.AddChild(a, "B");
    a->LinkAddresses().Add("http://other.example/");
    a->LinkAddresses().Add("http://example.com/page");
    b->LinkAddresses().Add("https://example.com/page");

    EXPECT_EQ(FindSameLink(nodes, "EXAMPLE.com/page/"), (TLinkPlace{a, 1}));
    EXPECT_EQ(FindSameLink(nodes, "https://example.com/page?fbclid=1"), (TLinkPlace{b, 0}));
    // Editing the one link of that address: nothing else holds it.
    EXPECT_EQ(FindSameLink(nodes, "http://example.com/page", TLinkPlace{a, 1}), std::nullopt);
    EXPECT_EQ(FindSameLink(nodes, "http://example.com/Page"), std::nullopt);
    EXPECT_EQ(FindDuplicateLinks(nodes), std::vector<TDuplicateGroup>());
}

TEST(LinkDuplicates, LinksOfAnImportedTreeFiledElsewhereAreThoseTheCollectionHeld)
{
    TTovTreeNodes nodes;
    TTovTreeNode* held = nodes.AddChild(nullptr, "Held");
    held->LinkAddresses().Add("http://a.example/");
    held->LinkAddresses().Add("https://b.example/x");
    TTovTreeNode* imported = nodes.AddChild(nullptr, "bookmarks");
    TTovTreeNode* folder = nodes.AddChild(imported, "folder");
    imported->LinkAddresses().Add("HTTP://A.example");                // held
    imported->LinkAddresses().Add("http://c.example/");               // twice in the file only
    imported->LinkAddresses().Add("http://c.example");                //
    folder->LinkAddresses().Add("https://b.example/x/?utm_source=x"); // held
    folder->LinkAddresses().Add("http://b.example/x");                // http, not held
    folder->LinkAddresses().Add("http://a.example/");                 // held, and in the file twice
    EXPECT_EQ(LinksFiledElsewhere(nodes, imported),
              (std::vector<TLinkPlace>{{imported, 0}, {folder, 0}, {folder, 2}}));
    EXPECT_EQ(LinksFiledElsewhere(nodes, folder), (std::vector<TLinkPlace>{{folder, 0}, {folder, 2}}));
}
