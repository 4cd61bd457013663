#include "model/LinkPrefix.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the address as typed, and the address expected back from
// AddressWithPrefix.
struct PrefixCase
{
    const char* typed;
    const char* filed;
};

class PrefixRule : public testing::TestWithParam<PrefixCase>
{
};

} // namespace

TEST_P(PrefixRule, AnAddressWithASchemeOrAnAbsolutePathIsKept)
{
    EXPECT_EQ(AddressWithPrefix(GetParam().typed), GetParam().filed);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PrefixRule,
    testing::Values(PrefixCase{"example.org", "http://example.org"},
                    PrefixCase{"HTTP://Example.org", "HTTP://Example.org"},
                    PrefixCase{"Ftp://files.org", "Ftp://files.org"},
                    PrefixCase{"MailTo:me@example.org", "MailTo:me@example.org"},
                    PrefixCase{"https://example.org", "https://example.org"},
                    PrefixCase{"HTTPS://Example.org/", "HTTPS://Example.org/"},
                    PrefixCase{"ssh:host", "ssh:host"}, PrefixCase{"news:comp.lang", "news:comp.lang"},
                    PrefixCase{"svn+ssh://host/repo", "svn+ssh://host/repo"},
                    PrefixCase{"file:///home/a.html", "file:///home/a.html"},
                    PrefixCase{"/home/x", "/home/x"},
                    // One letter before the colon is a drive, not a scheme.
                    PrefixCase{"c:\\x", "http://c:\\x"},
                    // A scheme begins with a letter and holds no blank.
                    PrefixCase{"1a:b", "http://1a:b"}, PrefixCase{"my site:x", "http://my site:x"},
                    PrefixCase{"see http://example.org", "http://see http://example.org"},
                    PrefixCase{"   ", "http://   "}, PrefixCase{"", "http://"}));
