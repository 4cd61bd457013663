/*
 * Checks IsFileAddress against a table of addresses, each with the answer expected, and
 * StripAmpersands on captions with single, repeated and trailing ampersands.
 */
#include "main/LinkRules.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    const char* address;
    bool isFile;
};

class FileAddressTable : public testing::TestWithParam<AddressCase>
{
};

} // namespace

TEST_P(FileAddressTable, EndsInAFileNameWithAnExtension)
{
    // The address streamed after the check names the failing row, where the parameterised test's
    // own name gives only the row's index.
    EXPECT_EQ(IsFileAddress(GetParam().address), GetParam().isFile) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileAddressTable,
    testing::Values(AddressCase{"http://a.b/c.html", true}, AddressCase{"http://a.b/d/e.zip", true},
                    AddressCase{"ftp://a.b/d/e.zip", true}, AddressCase{"http://a.b/", false},
                    AddressCase{"http://a.b", false}, AddressCase{"http://a.b/c.d/", false},
                    AddressCase{"http://a.b/c.html?x=1/2", false},
                    AddressCase{"c:\\d\\e.txt", false},
                    // The prefix is found anywhere but cut from the front, and only in lower case.
                    AddressCase{"see http://a", false}, AddressCase{"HTTP://a.b", true},
                    AddressCase{"mailto:a@b.c", false}, AddressCase{"", false}));

TEST(StripAmpersands, RemovesEveryAmpersand)
{
    EXPECT_EQ(StripAmpersands("&File"), "File");
    // Three ampersands in a row all go, so a doubled one is not kept as a literal ampersand: "Save
    // &&&quit&" gives "Save quit".
    EXPECT_EQ(StripAmpersands("Save &&&quit&"), "Save quit");
    EXPECT_EQ(StripAmpersands(""), "");
}
