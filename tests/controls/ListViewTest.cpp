#include "controls/QtText.h"
#include "controls/TListView.h"
#include "model/TTovTreeNodes.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A list over one category of three links, the middle one's description missing.
class ListViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        category = nodes.AddChild(nullptr, "Links");
        category->LinkAddresses().Add("http://one/");
        category->LinkAddresses().Add("/home/two.html");
        category->LinkAddresses().Add("http://three/");
        category->LinkDescriptions().Add("first");
        list.SetCategory(category);
    }

    std::string shown(int row, int column) const
    {
        return fromQString(list.model()->data(list.model()->index(row, column), Qt::DisplayRole).toString());
    }

    TTovTreeNodes nodes;
    TTovTreeNode* category = nullptr;
    TListView list;
};

TEST_F(ListViewTest, RowsAreReadFromTheCategorysLists)
{
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.model()->rowCount(), 3);
    EXPECT_EQ(list.Caption(1), "/home/two.html");
    EXPECT_EQ(list.SubItem(0), "first");
    EXPECT_EQ(list.SubItem(2), "") << "a link without a description shows an empty one";
    EXPECT_EQ(shown(2, 0), "http://three/");
    // Changed in place: the list draws the new text without being told.
    category->LinkAddresses().Put(0, "http://changed/");
    EXPECT_EQ(shown(0, 0), "http://changed/");
    EXPECT_THROW(list.Caption(3), std::out_of_range);
    EXPECT_THROW(list.SubItem(-1), std::out_of_range);
}

TEST_F(ListViewTest, ListsThatShrankBehindItsBackReadAsEmptyRowsUntilRefreshed)
{
    list.SetItemIndex(2);
    category->DeleteLink(2);
    category->DeleteLink(1);
    EXPECT_FALSE(list.InStep());
    ASSERT_EQ(list.model()->rowCount(), 3) << "the view keeps its rows until it is told";
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column)
            EXPECT_NO_THROW(shown(row, column));
    }
    EXPECT_EQ(shown(2, 0), "");
    EXPECT_EQ(list.Caption(1), "");

    list.Refresh();
    EXPECT_TRUE(list.InStep());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ItemIndex(), -1) << "the rows are read anew, with no selection";
}

TEST_F(ListViewTest, RowsAndLinksMapOneToOneWithinTheList)
{
    for (int row = 0; row < list.Count(); ++row)
        EXPECT_EQ(list.RowOfLink(list.LinkOfRow(row)), row);
    for (const int outside : {-1, 3, 100}) {
        EXPECT_EQ(list.LinkOfRow(outside), -1);
        EXPECT_EQ(list.RowOfLink(outside), -1);
    }
    list.SetItemIndex(1);
    EXPECT_EQ(list.SelectedLink(), 1);
    list.SetItemIndex(-1);
    EXPECT_EQ(list.SelectedLink(), -1);
}

TEST_F(ListViewTest, TheRowUnderTheMouseIsUnderlinedUntilTheMouseLeaves)
{
    list.resize(300, 200);
    list.show();
    QApplication::processEvents();
    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();
    QMouseEvent move(QEvent::MouseMove, second, list.viewport()->mapToGlobal(second), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    EXPECT_EQ(list.HotItem(), 1);
    const auto underlined = [&](int row) {
        return list.model()->data(list.model()->index(row, 1), Qt::FontRole).value<QFont>().underline();
    };
    EXPECT_TRUE(underlined(1));
    EXPECT_FALSE(underlined(0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list, &leave);
    EXPECT_EQ(list.HotItem(), -1);
    EXPECT_FALSE(underlined(1));
}

TEST_F(ListViewTest, NoCategoryShowsNoRows)
{
    list.Clear();
    EXPECT_EQ(list.Category(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.InStep());
    EXPECT_EQ(list.SelectedLink(), -1);
}

TEST(ListViewSize, AMillionLinksAreRowsOfOneHeightToTheLast)
{
    TTovTreeNodes nodes;
    TTovTreeNode* category = nodes.AddChild(nullptr, "Many");
    constexpr int kLinks = 1'000'000;
    category->LinkAddresses().Reserve(kLinks, kLinks * 4);
    category->LinkDescriptions().Reserve(kLinks);
    for (int i = 0; i < kLinks; ++i)
        category->AddLink("http", "");
    TListView list;
    list.resize(300, 200);
    list.show();
    list.SetCategory(category);
    QApplication::processEvents();
    ASSERT_EQ(list.Count(), kLinks);
    EXPECT_EQ(list.rowViewportPosition(kLinks - 1), (kLinks - 1) * list.rowHeight(0));
    // The last row can be scrolled to and shows.
    list.scrollTo(list.model()->index(kLinks - 1, 0));
    QApplication::processEvents();
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualRect(list.model()->index(kLinks - 1, 0))));
}

} // namespace
