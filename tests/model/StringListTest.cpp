#include "model/TStringList.h"
#include "platform/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using testing_support::UserText;

namespace {

std::string joined(const TStringList& list)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
        text += std::string(list[i]) + ",";
    return text;
}

} // namespace

TEST(StringList, AppendInsertDeleteAndMove)
{
    TStringList list;
    EXPECT_EQ(list.Add("a"), 0);
    list.Add("b");
    list.Add("c");
    list.Insert(3, "d");
    list.Insert(0, "");
    EXPECT_EQ(joined(list), ",a,b,c,d,");
    list.Move(1, 2);
    EXPECT_EQ(joined(list), ",b,a,c,d,") << "moving by one swaps neighbours";
    list.Move(3, 2);
    EXPECT_EQ(joined(list), ",b,c,a,d,");
    list.Move(0, 4);
    EXPECT_EQ(joined(list), "b,c,a,d,,");
    list.Delete(4);
    EXPECT_EQ(list.Count(), 4);
    list.Put(0, "B");
    EXPECT_EQ(list[0], "B");
}

TEST(StringList, IndexOutsideRaisesAndChangesNothing)
{
    TStringList list;
    list.Add("a");
    list.Add("b");
    const auto message = [&](auto f) -> std::string {
        try {
            f();
        } catch (const EListError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { list.Get(2); }), "List index out of bounds (2)");
    EXPECT_EQ(message([&] { list.Get(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(message([&] { list.Delete(5); }), "List index out of bounds (5)");
    EXPECT_EQ(message([&] { list.Insert(3, "x"); }), "List index out of bounds (3)");
    EXPECT_EQ(message([&] { list.Move(0, 2); }), "List index out of bounds (2)");
    EXPECT_EQ(joined(list), "a,b,");
}

TEST(StringList, IndexOfIgnoresCase)
{
    TStringList list;
    list.Add("http://Example.COM/");
    list.Add(UserText("file://Документ.txt"));
    list.Add("http://example.com/");
    EXPECT_EQ(list.IndexOf("HTTP://EXAMPLE.com/"), 0);
    EXPECT_EQ(list.IndexOf(UserText("file://документ.TXT")), 1);
    EXPECT_EQ(list.IndexOf("http://example.org/"), -1);
}
