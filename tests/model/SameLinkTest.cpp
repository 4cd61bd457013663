#include "model/SameLink.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using testing_support::UserText;

namespace {

struct SameLinkCase
{
    const char* a;
    const char* b;
    bool same;
};

// Each rule, and beside it what it must not join.
const SameLinkCase kCases[] = {
    {"http://example.com/a", "http://example.com/a", true},
    // Scheme and host in any case; the path keeps its case.
    {"HTTP://Example.COM/a", "http://example.com/a", true},
    {"http://example.com/Page", "http://example.com/page", false},
    {"http://user@Example.com/", "http://user@example.com/", true},
    {"http://User@example.com/", "http://user@example.com/", false},
    // Default ports.
    {"http://example.com:80/a", "http://example.com/a", true},
    {"https://example.com:443/a", "https://example.com/a", true},
    {"ftp://example.com:21/pub/", "ftp://example.com/pub", true},
    {"http://example.com:8080/a", "http://example.com/a", false},
    {"https://example.com:80/a", "https://example.com/a", false},
    {"http://[::1]:80/", "http://[::1]/", true},
    // http and https stay apart.
    {"http://example.com/", "https://example.com/", false},
    // An empty path is "/", and one "/" at the end does not count.
    {"http://example.com", "http://example.com/", true},
    {"http://example.com/a/", "http://example.com/a", true},
    {"http://example.com/a//", "http://example.com/a", false},
    {"http://example.com/a", "http://example.com/a/b", false},
    {"http://example.com/a/?x=1", "http://example.com/a?x=1", true},
    // Tracking parameters go; the others count in any order of their names.
    {"http://example.com/?utm_source=mail&utm_medium=x", "http://example.com/", true},
    {"http://example.com/a?id=7&fbclid=abc", "http://example.com/a?id=7", true},
    {"http://example.com/a?gclid=1&mc_cid=2&mc_eid=3&id=7", "http://example.com/a?id=7", true},
    {"http://example.com/a?UTM_Source=x&id=7", "http://example.com/a?id=7", true},
    {"http://example.com/a?utm=1", "http://example.com/a", false},
    {"http://example.com/a?b=2&a=1", "http://example.com/a?a=1&b=2", true},
    {"http://example.com/a?a=1&a=2", "http://example.com/a?a=2&a=1", false},
    {"http://example.com/a?a=1&b=3&a=2", "http://example.com/a?b=3&a=1&a=2", true},
    {"http://example.com/a?a=1", "http://example.com/a?a=2", false},
    {"http://example.com/a?a=1", "http://example.com/a", false},
    // Percent-escapes in either case.
    {"http://example.com/%e2%82%ac?q=%c3%a9", "http://example.com/%E2%82%AC?q=%C3%A9", true},
    {"http://example.com/%41", "http://example.com/A", false},
    // The fragment counts.
    {"http://example.com/a#top", "http://example.com/a#top", true},
    {"http://example.com/a#top", "http://example.com/a#end", false},
    {"http://example.com/a#top", "http://example.com/a", false},
    {"http://example.com/a?utm_source=x#top", "http://example.com/a/#top", true},
    // Filed with "http://" in front; documents as filed.
    {"Example.com/a/", "http://example.com/a", true},
    {"example.com", "https://example.com", false},
    {"/home/anna/notes.html", "/home/anna/notes.html", true},
    {"/home/anna/Notes.html", "/home/anna/notes.html", false},
    {"/home/anna/", "/home/anna", false},
    {"FILE:///home/anna/notes.html", "file:///home/anna/notes.html", true},
    {"http://example.com/a/#top", "http://example.com/a#top", true},
    {"http://example.com/a/b/", "http://example.com/a/b", true},
    {"MAILTO:anna@example.com", "mailto:anna@example.com", true},
    {"mailto:Anna@example.com", "mailto:anna@example.com", false},
};

} // namespace

TEST(SameLink, JoinsSpellingsOfOneLinkAndNothingElse)
{
    for (const SameLinkCase& c : kCases) {
        EXPECT_EQ(IsSameLink(c.a, c.b), c.same)
            << c.a << " / " << c.b << "\nkeys " << SameLinkKey(c.a) << " / " << SameLinkKey(c.b);
        EXPECT_EQ(IsSameLink(c.b, c.a), c.same) << c.b << " / " << c.a;
        // The short way, without a copy where it can, gives the same key.
        std::string scratch;
        for (const char* address : {c.a, c.b})
            EXPECT_EQ(SameLinkKeyView(address, scratch), SameLinkKey(address)) << address;
    }
}

TEST(SameLink, HostsInCyrillicCompareWithoutRegardToCase)
{
    EXPECT_TRUE(IsSameLink(UserText("http://ПРИМЕР.рф/Путь"), UserText("http://пример.РФ/Путь")));
    EXPECT_FALSE(IsSameLink(UserText("http://пример.рф/Путь"), UserText("http://пример.рф/путь")));
}

TEST(SameLink, AppendingReusesOneBuffer)
{
    std::string keys;
    AppendSameLinkKey(keys, "HTTP://A.example/x/?b=1&a=2");
    keys += '|';
    AppendSameLinkKey(keys, "b.example");
    EXPECT_EQ(keys, "http://a.example/x?a=2&b=1|http://b.example");
}
