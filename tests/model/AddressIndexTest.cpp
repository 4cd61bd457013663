#include "model/AddressIndex.h"
#include "model/CollectionFile.h"
#include "model/SameLink.h"
#include "model/TTovTreeNodes.h"
#include "platform/Text.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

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
    // The index follows the edit; it is not built anew.
    EXPECT_FALSE(index.Stale(nodes));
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

namespace {

// Sends every address to one of four values: most questions meet a different address of the
// same hash, which only comparing the texts tells apart.
std::uint64_t collidingHash(std::string_view address)
{
    return 1 + (AddressHash(address) & 3);
}

std::string upper(std::string_view text)
{
    return platform::AnsiUpperCase(text);
}

// Addresses the same apart from case or code page, addresses a letter apart, and the empty one.
std::vector<std::string> editWords()
{
    return {"http://a/",
            "HTTP://A/",
            "http://a",
            "ftp://b/",
            "mailto:c@d.e",
            "",
            UserText("http://ы/"),
            UserText("http://Ы/"),
            UserText("http://сайт/"),
            "http://\xf1\xe0\xe9\xf2/", // the same in Windows-1251
            "http://\xd1\xc0\xc9\xd2/", // and in capitals
            UserText("http://ёж/"),
            UserText("http://еж/"),
            "http://\xc1\xa0\x80/",        // Windows-1251 that lower-cases to valid UTF-8
            UserText("http://Б\u00a0Ђ/")}; // the same letters in UTF-8
}

struct EditRun
{
    const char* name;
    unsigned seed;
    bool oneCategory; // all links in one list: no category edits
    bool colliding;
};

void PrintTo(const EditRun& run, std::ostream* out)
{
    *out << run.name;
}

class AddressIndexEdits : public testing::TestWithParam<EditRun>
{
};

TStringList& randomList(std::mt19937& random, TTovTreeNodes& nodes)
{
    return nodes.GetNodeFromIndex(static_cast<int>(random() % nodes.Count()))->LinkAddresses();
}

int randomEntry(std::mt19937& random, const TStringList& list)
{
    return static_cast<int>(random() % list.Count());
}

} // namespace

// Every kind of edit, at random, each followed by questions whose answers must be the plain
// scan's; and no edit but emptying the whole collection makes the index build its table anew.
TEST_P(AddressIndexEdits, AgreeWithThePlainScanWithoutRebuilding)
{
    const EditRun& run = GetParam();
    std::mt19937 random(run.seed);
    const std::vector<std::string> words = editWords();
    const auto word = [&] { return words[random() % words.size()]; };
    TTovTreeNodes nodes;
    TAddressIndex index(run.colliding ? collidingHash : nullptr);
    std::uint64_t rebuilds = 0;
    const auto ensureCategory = [&] {
        if (nodes.Count() == 0) {
            nodes.AddChild(nullptr, "first");
            return true;
        }
        return false;
    };
    for (int step = 0; step < 2500; ++step) {
        if (ensureCategory())
            continue;
        TStringList& list = randomList(random, nodes);
        const int op = static_cast<int>(random() % 16);
        const bool categoryEdit = op >= 11 && op <= 13;
        if (run.oneCategory && categoryEdit)
            continue;
        switch (op) {
        case 0:
        case 1:
            list.Add(word());
            break;
        case 2:
            list.Insert(static_cast<int>(random() % (list.Count() + 1)), word());
            break;
        case 3:
            if (list.Count())
                list.Put(randomEntry(random, list), word());
            break;
        case 4:
            if (list.Count())
                list.Delete(randomEntry(random, list));
            break;
        case 5:
            if (list.Count() > 1)
                list.Move(randomEntry(random, list), randomEntry(random, list));
            break;
        case 6:
            if (list.Count()) {
                // To another list, as a link dragged to another category.
                TStringList& to = randomList(random, nodes);
                const int at = randomEntry(random, list);
                const std::string moved(list[at]);
                list.Delete(at);
                to.Insert(static_cast<int>(random() % (to.Count() + 1)), moved);
            }
            break;
        case 7:
            if (random() % 8 == 0)
                list.Clear();
            break;
        case 8:
            if (random() % 4 == 0)
                list = randomList(random, nodes);
            else if (random() % 4 == 0)
                list = std::move(randomList(random, nodes));
            break;
        case 9:
            // Descriptions are no addresses.
            nodes.GetNodeFromIndex(static_cast<int>(random() % nodes.Count()))
                ->LinkDescriptions()
                .Add(word());
            break;
        case 10:
            if (random() % 300 == 0) {
                nodes.Clear();
                ++rebuilds;
            }
            break;
        case 11: {
            TTovTreeNode* parent =
                random() % 3 ? nodes.GetNodeFromIndex(static_cast<int>(random() % nodes.Count())) : nullptr;
            TTovTreeNode* added = nodes.AddChild(parent, "c");
            added->LinkAddresses().Add(word());
            break;
        }
        case 12:
            if (random() % 3 == 0)
                nodes.Delete(nodes.GetNodeFromIndex(static_cast<int>(random() % nodes.Count())));
            break;
        case 13: {
            TTovTreeNode* node = nodes.GetNodeFromIndex(static_cast<int>(random() % nodes.Count()));
            TTovTreeNode* target = nodes.GetNodeFromIndex(static_cast<int>(random() % nodes.Count()));
            node->MoveTo(target, random() % 2 ? AttachAddChild : AttachInsert);
            break;
        }
        default:
            break;
        }
        std::vector<std::string> asked = {word(), word()};
        if (nodes.Count()) {
            const TStringList& held = randomList(random, nodes);
            if (held.Count())
                asked.push_back(upper(held[randomEntry(random, held)]));
        }
        for (const std::string& address : asked)
            ASSERT_EQ(index.Contains(nodes, address), CollectionHoldsAddress(nodes, address))
                << "step " << step << ", operation " << op << ", " << testing::PrintToString(address);
        if (rebuilds == 0)
            rebuilds = 1; // the first question builds the table
        ASSERT_EQ(index.Rebuilds(), rebuilds) << "step " << step << ", operation " << op;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, AddressIndexEdits,
                         testing::Values(EditRun{"Tree", 1, false, false},
                                         EditRun{"TreeColliding", 2, false, true},
                                         EditRun{"OneCategory", 3, true, false},
                                         EditRun{"OneCategoryColliding", 4, true, true},
                                         EditRun{"TreeAgain", 5, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AddressIndex, OutlivesItsCollectionAndIsOutlivedByIt)
{
    TAddressIndex index;
    {
        TTovTreeNodes gone;
        gone.AddChild(nullptr, "A")->LinkAddresses().Add("http://gone/");
        EXPECT_TRUE(index.Contains(gone, "http://gone/"));
        EXPECT_NE(gone.AddressListener(), nullptr);
    }
    TTovTreeNodes nodes;
    TTovTreeNode* a = nodes.AddChild(nullptr, "A");
    a->LinkAddresses().Add("http://kept/");
    EXPECT_TRUE(index.Stale(nodes));
    EXPECT_FALSE(index.Contains(nodes, "http://gone/"));
    EXPECT_TRUE(index.Contains(nodes, "http://kept/"));
    {
        TAddressIndex shortLived;
        EXPECT_TRUE(shortLived.Contains(nodes, "http://KEPT/"));
        // The collection tells one index at a time: the first one lets go and builds anew
        // when asked.
        EXPECT_TRUE(index.Stale(nodes));
        a->LinkAddresses().Add("http://later/");
        EXPECT_TRUE(shortLived.Contains(nodes, "http://later/"));
    }
    EXPECT_EQ(nodes.AddressListener(), nullptr);
    // Edits after the index has gone tell nobody.
    a->LinkAddresses().Add("http://after/");
    nodes.Delete(a);
    EXPECT_FALSE(index.Contains(nodes, "http://kept/"));
    EXPECT_EQ(index.Rebuilds(), 3u);
}

TEST(AddressIndex, ReadingACollectionAnewBuildsTheTableAgainOnce)
{
    TTovTreeNodes saved;
    TTovTreeNode* category = saved.AddChild(nullptr, "Saved");
    category->LinkAddresses().Add("http://saved/");
    category->LinkDescriptions().Add("saved");
    std::stringstream file;
    SaveToStream(saved, file);

    TTovTreeNodes nodes;
    nodes.AddChild(nullptr, "Old")->LinkAddresses().Add("http://old/");
    TAddressIndex index;
    EXPECT_TRUE(index.Contains(nodes, "http://old/"));
    LoadFromStream(nodes, file);
    EXPECT_TRUE(index.Stale(nodes));
    EXPECT_EQ(nodes.AddressListener(), nullptr) << "reading tells no index of each address";
    EXPECT_FALSE(index.Contains(nodes, "http://old/"));
    EXPECT_TRUE(index.Contains(nodes, "http://SAVED/"));
    nodes.GetFirstNode()->LinkAddresses().Add("http://new/");
    EXPECT_TRUE(index.Contains(nodes, "http://new/"));
    EXPECT_EQ(index.Rebuilds(), 2u);
}

TEST(AddressIndex, KeepsCountOfTheSameAddressInSeveralCategories)
{
    TTovTreeNodes nodes;
    TTovTreeNode* a = nodes.AddChild(nullptr, "A");
    TTovTreeNode* b = nodes.AddChild(a, "B");
    TTovTreeNode* c = nodes.AddChild(nullptr, "C");
    a->LinkAddresses().Add("http://twice/");
    b->LinkAddresses().Add("HTTP://TWICE/");
    c->LinkAddresses().Add("http://Twice/");
    TAddressIndex index;
    EXPECT_TRUE(index.Contains(nodes, "http://twice/"));
    EXPECT_EQ(index.Size(), 1u);
    nodes.Delete(a); // with B
    EXPECT_TRUE(index.Contains(nodes, "http://twice/"));
    c->LinkAddresses().Put(0, "http://once/");
    EXPECT_FALSE(index.Contains(nodes, "http://twice/"));
    EXPECT_EQ(index.Size(), 1u);
    EXPECT_EQ(index.Rebuilds(), 1u);
}

namespace {

// The question of the same-link index by looking at every link.
bool collectionHoldsLink(const TTovTreeNodes& nodes, std::string_view address)
{
    const std::string wanted = SameLinkKey(platform::AnsiLowerCase(address));
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        for (const std::string_view held : node->LinkAddresses())
            if (SameLinkKey(platform::AnsiLowerCase(held)) == wanted)
                return true;
    return false;
}

} // namespace

TEST(AddressIndex, HoldsLinksHoweverSpelledAndFollowsEdits)
{
    TTovTreeNodes nodes;
    TAddressIndex index(TAddressMatch::SameLink);
    TTovTreeNode* a = nodes.AddChild(nullptr, "A");
    a->LinkAddresses().Add("http://example.com/Page/");
    EXPECT_TRUE(index.Contains(nodes, "http://example.com:80/page?utm_source=mail"));
    EXPECT_TRUE(index.Contains(nodes, "example.com/page"));
    EXPECT_FALSE(index.Contains(nodes, "https://example.com/page"));
    EXPECT_FALSE(index.Contains(nodes, "http://example.com/page#top"));

    std::mt19937 random(20261217);
    const std::vector<std::string> words = {
        "http://a.example/x?b=1&a=2", "HTTP://A.example/x/?a=2&b=1&fbclid=3",
        "http://a.example/x?a=1&a=2", "http://a.example/x?a=2&a=1",
        "https://a.example/x",        "a.example/x",
        "http://a.example:8080/x",    UserText("http://ПРИМЕР.рф/"),
        UserText("пример.РФ"),        "/home/anna/a.html",
        "mailto:Anna@a.example",      ""};
    const auto word = [&] { return words[random() % words.size()]; };
    for (int step = 0; step < 2000; ++step) {
        const int count = nodes.Count();
        TTovTreeNode* node = nodes.GetNodeFromIndex(static_cast<int>(random() % count));
        TStringList& list = node->LinkAddresses();
        switch (random() % 6) {
        case 0:
        case 1:
            list.Add(word());
            break;
        case 2:
            if (list.Count())
                list.Put(static_cast<int>(random() % list.Count()), word());
            break;
        case 3:
            if (list.Count())
                list.Delete(static_cast<int>(random() % list.Count()));
            break;
        case 4:
            nodes.AddChild(node, "c")->LinkAddresses().Add(word());
            break;
        case 5:
            if (count > 1 && node != a && random() % 4 == 0)
                nodes.Delete(node);
            break;
        }
        const std::string asked = platform::AnsiLowerCase(word());
        ASSERT_EQ(index.Contains(nodes, asked), collectionHoldsLink(nodes, asked))
            << "step " << step << ", " << asked;
    }
    EXPECT_EQ(index.Rebuilds(), 1u);
}
