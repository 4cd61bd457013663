#include "model/AddressIndex.h"
#include "model/TTovTreeNodes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>

using testing_support::UserText;

TEST(AddressIndex, FindsAddressesWithoutRegardToCaseAndFollowsChanges)
{
    TTovTreeNodes nodes;
    TAddressIndex index;
    TTovTreeNode* a = nodes.AddChild(nullptr, "A");
    a->LinkAddresses().Add("http://Example.org/");
    EXPECT_TRUE(index.Contains(nodes, "http://example.ORG/"));
    EXPECT_FALSE(index.Stale(nodes));
    EXPECT_FALSE(index.Contains(nodes, "http://example.org"));

    TTovTreeNode* b = nodes.AddChild(a, "B");
    b->LinkAddresses().Add(UserText("http://пример.рф/"));
    EXPECT_TRUE(index.Stale(nodes));
    EXPECT_TRUE(index.Contains(nodes, UserText("HTTP://ПРИМЕР.РФ/")));
    // The same letters stored in Windows-1251.
    b->LinkAddresses().Add("http://\xf1\xe0\xe9\xf2/");
    EXPECT_TRUE(index.Contains(nodes, UserText("http://САЙТ/")));

    nodes.Delete(b);
    EXPECT_FALSE(index.Contains(nodes, UserText("http://пример.рф/")));
    a->LinkAddresses().Put(0, "ftp://other/");
    EXPECT_FALSE(index.Contains(nodes, "http://example.org/"));
    nodes.Clear();
    EXPECT_FALSE(index.Contains(nodes, "ftp://other/"));
}

TEST(AddressIndex, AgreesWithThePlainScanThroughRandomEdits)
{
    std::mt19937 random(20261216);
    TTovTreeNodes nodes;
    TAddressIndex index;
    const char* const words[] = {"http://a/", "HTTP://A/", "ftp://b/", "mailto:c@d.e", "http://x/y.html",
                                 "", "http://A/ ", "http://Ы/", "http://ы/"};
    const auto word = [&] { return UserText(words[random() % std::size(words)]); };
    for (int step = 0; step < 3000; ++step) {
        const int count = nodes.Count();
        TTovTreeNode* node = count ? nodes.GetNodeFromIndex(static_cast<int>(random() % count)) : nullptr;
        switch (random() % 7) {
        case 0:
            nodes.AddChild(random() % 2 ? node : nullptr, "c");
            break;
        case 1:
            if (node && random() % 4 == 0)
                nodes.Delete(node);
            break;
        case 2:
        case 3:
            if (node)
                node->LinkAddresses().Add(word());
            break;
        case 4:
            if (node && node->LinkAddresses().Count())
                node->LinkAddresses().Put(static_cast<int>(random() % node->LinkAddresses().Count()), word());
            break;
        case 5:
            if (node && node->LinkAddresses().Count())
                node->LinkAddresses().Delete(static_cast<int>(random() % node->LinkAddresses().Count()));
            break;
        case 6:
            if (node && random() % 10 == 0)
                node->LinkAddresses().Clear();
            break;
        }
        const std::string asked = word();
        ASSERT_EQ(index.Contains(nodes, asked), CollectionHoldsAddress(nodes, asked))
            << "step " << step << ", " << asked;
    }
}
