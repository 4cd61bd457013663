// The icon chooser: the icons loaded at start, and the icon chosen for the selected category.
#include "DialogFixture.h"

#include "controls/TIconSet.h"
#include "controls/TImageList.h"
#include "model/CollectionFile.h"

namespace {

// Fixture with three icon files, written before the windows are created, and one selected
// category, Pictures.
class ImagePanel : public DialogFixture
{
protected:
    void SetUp() override
    {
        writeIcon("RED.BMP", Qt::red);
        writeIcon("GREEN.BMP", Qt::green);
        writeIcon("BLUE.BMP", Qt::blue);
        createWindows();
        category = items().AddChild(nullptr, "Pictures");
        form->TreeView->SetSelected(category);
    }

    TTovTreeNode* category = nullptr;
};

} // namespace

TEST_F(ImagePanel, ViewHoldsTheIconsOfTheMainWindowInTheirOrder)
{
    ASSERT_EQ(dialog->ImageView->count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Row i of the view carries the name at the same index in the main window's icon names,
        // with an icon that is not null.
        EXPECT_EQ(text(dialog->ImageView->item(i)->text()),
                  form->Icons->Names()[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(dialog->ImageView->item(i)->icon().isNull());
    }
    // An icon added to the main window after start does not appear in the dialog's view.
    form->AddIconFile("LATER.BMP");
    EXPECT_EQ(dialog->ImageView->count(), 3) << "icons are not added later";
}

TEST_F(ImagePanel, ApplyWithoutAChoiceLeavesTheDialogOpen)
{
    const int before = category->ImageIndex();
    whileOpen([&] { form->a_image_changeExecute(); },
              [&] {
                  // With no row selected, Apply keeps the dialog open, and the category's index,
                  // name and the Modified flag stay as they were.
                  dialog->ImageView->clearSelection();
                  dialog->bApply->click();
                  EXPECT_TRUE(dialog->isVisible());
              });
    EXPECT_EQ(category->ImageIndex(), before);
    EXPECT_TRUE(category->ImageName().empty());
    EXPECT_FALSE(Modified);
}

TEST_F(ImagePanel, ChosenIconIsStoredSavedAndReopened)
{
    whileOpen([&] { form->a_image_changeExecute(); },
              [&] {
                  // Row 2 is the third icon. Apply stores index 2 as both image and selected
                  // index, stores its name and sets Modified.
                  dialog->ImageView->setCurrentRow(2);
                  dialog->bApply->click();
              },
              true);
    EXPECT_EQ(category->ImageIndex(), 2);
    EXPECT_EQ(category->SelectedIndex(), 2);
    EXPECT_EQ(category->ImageName(), form->Icons->Names()[2]);
    EXPECT_TRUE(Modified);
    // The centre pixel of the 16 x 16 button icon matches the centre pixel of icon 2.
    EXPECT_EQ(form->sbImage->icon().pixmap(16, 16).toImage().pixelColor(8, 8),
              form->Icons->Images()->Image(2).toImage().pixelColor(8, 8))
        << "the icon button shows the new icon";

    whileOpen([&] { form->a_image_changeExecute(); },
              [&] { EXPECT_EQ(dialog->ImageView->currentRow(), 2) << "the last choice is still selected"; });

    // Saves the collection, points CurrentFile at it and opens it again, so index 2 and its name
    // must survive the file.
    const std::string file = programFile("icons.plv");
    SaveToFile(items(), file);
    CurrentFile = file;
    form->file_openClick(nullptr);
    ASSERT_EQ(items().Count(), 1);
    EXPECT_EQ(items()[0]->ImageIndex(), 2);
    EXPECT_EQ(items()[0]->ImageName(), form->Icons->Names()[2]);
}
