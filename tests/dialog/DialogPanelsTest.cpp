// The dialog window: the panel, size, buttons, texts and caption of every mode, the keyboard,
// and the Cancel handler through which every close passes.
#include "DialogFixture.h"

#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QTest>

namespace {

// Fixture with one icon file, written before the windows exist, and a category Work holding a
// child Tools. Work is selected, so the link and image commands have a category to act on.
class DialogPanels : public DialogFixture
{
protected:
    void SetUp() override
    {
        // Written before createWindows because the icons are read when the windows are created;
        // ImagePanel shows that an icon added later never reaches the dialog.
        writeIcon("A.BMP", Qt::red);
        createWindows();
        TTovTreeNode* work = items().AddChild(nullptr, "Work");
        items().AddChild(work, "Tools");
        form->TreeView->SetSelected(work);
    }
};

// One dialog mode as a table row. A null command means the options panel, opened by runOptions.
// size is the designed panel size, and cancel and apply are the designed top-left corners of the
// buttons. An empty apply means the Apply button is hidden, and a null handler leaves the handler
// unchecked.
struct ModeCase
{
    const char* name;
    void (TForm1::*command)();
    TDialogPanel panel;
    QSize size;
    QPoint cancel;
    std::optional<QPoint> apply;
    TForm2::TApplyHandler handler;
    const char* caption;
};

// The options command is a click handler that takes its sender; passing options_settings gives the
// item whose text becomes the caption, as the tray test shows for another sender.
void runOptions(TForm1* form)
{
    form->options_settingsClick(form->options_settings);
}

} // namespace

TEST_F(DialogPanels, EveryModeShowsItsPanelSizeButtonsAndCaption)
{
    const ModeCase cases[] = {
        {"link add",
         &TForm1::a_link_addExecute,
         TDialogPanel::Link,
         {385, 185},
         {306, 161},
         QPoint(229, 161),
         &TForm2::ApplyLink,
         "MEditAddLink (en)"},
        {"about",
         &TForm1::help_aboutClick,
         TDialogPanel::About,
         {489, 201},
         {410, 177},
         std::nullopt,
         nullptr,
         "MHelpAbout (en)"},
        {"image",
         &TForm1::a_image_changeExecute,
         TDialogPanel::Image,
         {233, 217},
         {154, 193},
         QPoint(77, 193),
         &TForm2::ApplyImage,
         "MEditImageEdit (en)"},
        {"options",
         nullptr,
         TDialogPanel::Options,
         {249, 241},
         {170, 217},
         QPoint(93, 217),
         &TForm2::ApplyOptions,
         "MOptionsSettings (en)"},
    };
    for (const ModeCase& mode : cases) {
        SCOPED_TRACE(mode.name);
        // Calls the row's member function on the main window, or runOptions when the row has none.
        const auto command = [&] {
            if (mode.command)
                (form.get()->*mode.command)();
            else
                runOptions(form.get());
        };
        whileOpen(command, [&] {
            QWidget* shown = dialog->PanelOf(mode.panel);
            // Exactly the one panel of this mode shows; the other three stay hidden.
            for (TDialogPanel each :
                 {TDialogPanel::Link, TDialogPanel::Options, TDialogPanel::About, TDialogPanel::Image})
                EXPECT_EQ(dialog->PanelOf(each)->isVisible(), each == mode.panel);
            EXPECT_EQ(shown->pos(), QPoint(0, 0));
            // The designed size is the least; captions wider than designed widen the panel.
            EXPECT_GE(shown->width(), mode.size.width());
            EXPECT_GE(shown->height(), mode.size.height());
            EXPECT_EQ(dialog->size(), shown->size()) << "the client area is the panel";
            // The buttons keep their places from the lower right corner, each as wide as
            // designed or as its caption needs.
            const QPoint corner(shown->width(), shown->height());
            const QRect cancel = dialog->bCancel->geometry();
            EXPECT_TRUE(dialog->bCancel->isVisible());
            // Cancel's bottom right is its designed top-left plus (74, 19), which gives a 75 x 20
            // button, moved by as much as the panel grew past its designed size. For the link
            // panel at exactly 385 x 185 this is (380, 180), five pixels in from the right and
            // bottom edges.
            EXPECT_EQ(cancel.bottomRight(), mode.cancel + QPoint(74, 19) + corner - QPoint(mode.size.width(), mode.size.height()));
            EXPECT_GE(cancel.width(), 75);
            EXPECT_EQ(cancel.height(), 20);
            EXPECT_EQ(dialog->bApply->isVisible(), mode.apply.has_value());
            if (mode.apply) {
                const QRect apply = dialog->bApply->geometry();
                // Apply's right column sits five columns left of Cancel's left one, on the same
                // bottom row. On the link panel at designed size that is 306 - 5 = 301, which a
                // 73-wide button at 229 reaches exactly.
                EXPECT_EQ(apply.bottomRight(), QPoint(cancel.left() - 5, cancel.bottom()));
                EXPECT_GE(apply.width(), 73);
            }
            // About has no Apply and no handler, so its row leaves the handler unchecked.
            if (mode.handler) {
                EXPECT_EQ(dialog->ApplyHandler(), mode.handler);
            }
            EXPECT_EQ(text(dialog->windowTitle()), mode.caption) << "no \"&\" in the caption";
            // Every button and label text is checked in every mode, because each panel's widgets
            // live in the one dialog whether shown or not; the "(en)" mark shows a text came from
            // the language written by createWindows.
            EXPECT_EQ(text(dialog->bCancel->text()), "Cancel (en)");
            EXPECT_EQ(text(dialog->bApply->text()), "Apply (en)");
            EXPECT_EQ(text(dialog->gbRun->title()), " Run (en) ");
            EXPECT_EQ(text(dialog->gbSetControls->title()), " ControlOptions (en) ");
            EXPECT_EQ(text(dialog->cbCHTTP->text()), "HookHTTP (en)");
            EXPECT_EQ(text(dialog->stLink->text()), "URL (en)");
            // The update button's text carries no "(en)" mark, so it is not taken from the
            // language file.
            EXPECT_EQ(text(dialog->bUpdate->text()), "Кламбир v1.4");
            EXPECT_EQ(text(dialog->bUpdate->toolTip()), "AboutUpdate (en)");
            EXPECT_EQ(text(dialog->bHome->text()), "AboutHome (en)");
            EXPECT_EQ(dialog->Image->pixmap().size(), QSize(150, 170)) << "the program's picture";
        });
    }
}

TEST_F(DialogPanels, TrayAndMenuOptionsTakeTheClickedItemsCaption)
{
    // The '&' marks a shortcut letter in Qt texts; the caption must show the text without it.
    form->tray_settings->setText(QStringLiteral("&Tray settings"));
    whileOpen([&] { form->tray_settings->trigger(); },
              [&] {
                  EXPECT_TRUE(dialog->PanelOptions->isVisible());
                  EXPECT_EQ(text(dialog->windowTitle()), "Tray settings");
              });
}

TEST_F(DialogPanels, AboutThenOptionsResizesShowsApplyAndStopsTheScrolling)
{
    whileOpen([&] { form->help_aboutClick(); },
              [&] {
                  EXPECT_TRUE(dialog->TovScrollText->Active())
                      << "the text scrolls while the about panel shows";
                  EXPECT_EQ(dialog->size(), dialog->PanelAbout->size());
                  EXPECT_GE(dialog->width(), 489);
                  EXPECT_FALSE(dialog->bApply->isVisible());
              });
    // Closing the dialog stopped the scrolling that opening the about panel started.
    EXPECT_FALSE(dialog->TovScrollText->Active());
    whileOpen([&] { runOptions(form.get()); },
              [&] {
                  EXPECT_EQ(dialog->size(), dialog->PanelOptions->size());
                  // Opening another panel resizes the dialog to that panel; the about panel's
                  // designed width of 489 is wider than the options panel's 249.
                  EXPECT_NE(dialog->size(), dialog->PanelAbout->size());
                  EXPECT_TRUE(dialog->bApply->isVisible());
                  EXPECT_FALSE(dialog->TovScrollText->Active());
              });
}

TEST_F(DialogPanels, ModifyThenAddGetsApplyLink)
{
    // The link is added straight into the category's lists; TreeViewClick then fills the link
    // list, so row 0 can be selected before modifying.
    TTovTreeNode* work = items()[0];
    work->LinkAddresses().Add("http://a.org/");
    work->LinkDescriptions().Add("a");
    form->TreeViewClick(form->TreeView);
    form->ListView->SetItemIndex(0);
    whileOpen([&] { form->a_link_modExecute(); },
              [&] {
                  EXPECT_EQ(dialog->ApplyHandler(), &TForm2::ApplyMod);
                  EXPECT_EQ(text(dialog->eAddress->text()), "http://a.org/");
                  EXPECT_EQ(text(dialog->eDesc->toPlainText()), "a");
              });
    // Modify mode ends with the dialog's use, so the following add gets ApplyLink and not
    // ApplyMod.
    EXPECT_FALSE(dialog->ModifyMode) << "the activation cleared it";
    whileOpen([&] { form->a_link_addExecute(); },
              [&] { EXPECT_EQ(dialog->ApplyHandler(), &TForm2::ApplyLink); });
}

TEST_F(DialogPanels, ModifyWithoutASelectedLinkDoesNotOpen)
{
    // With no link row selected, the modify command leaves modify mode off; with the collection
    // emptied and no category selected, the image command does not open the dialog at all.
    form->ListView->SetItemIndex(-1);
    form->a_link_modExecute();
    EXPECT_FALSE(dialog->ModifyMode);
    items().Clear();
    form->TreeView->SetSelected(nullptr);
    form->a_image_changeExecute();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DialogPanels, CategoryListHoldsEveryPathInAbsoluteOrderWithTheSelectedChosen)
{
    TTovTreeNode* home = items().AddChild(nullptr, "Home");
    // A second child named Tools under Work gives two entries that share the path "Work\Tools" yet
    // stay separate, one per node.
    items().AddChild(items()[0], "Tools"); // two categories with one path stay apart
    form->TreeView->SetSelected(home);
    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  ASSERT_EQ(dialog->cbCategory->count(), items().Count());
                  QStringList paths;
                  for (int i = 0; i < dialog->cbCategory->count(); ++i)
                      paths << dialog->cbCategory->itemText(i);
                  // Entries follow absolute node order: Work 0, the first Tools 1, the second
                  // Tools 2, Home 3. So Home's absolute index 3 is the chosen entry.
                  EXPECT_EQ(paths, (QStringList{QStringLiteral("Work"), QStringLiteral("Work\\Tools"),
                                                QStringLiteral("Work\\Tools"), QStringLiteral("Home")}));
                  EXPECT_EQ(dialog->cbCategory->currentIndex(), home->AbsoluteIndex());
                  EXPECT_FALSE(dialog->cbCategory->isEditable());
              });
}

TEST_F(DialogPanels, CtrlEnterAppliesOnTheLinkPanelOnly)
{
    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  dialog->eAddress->setText(QStringLiteral("example.org"));
                  // Plain Enter in the description adds a line break, which is stored as "\r\n"
                  // once the link is filed.
                  QTest::keyClick(dialog->eDesc, Qt::Key_Return);
                  EXPECT_TRUE(dialog->isVisible()) << "plain Enter starts a new line";
                  // Ctrl+Enter in the description files the link and closes the dialog, which is
                  // why whileOpen expects it closed.
                  QTest::keyClick(dialog->eDesc, Qt::Key_Return, Qt::ControlModifier);
              },
              true);
    ASSERT_EQ(items()[0]->LinkAddresses().Count(), 1);
    EXPECT_EQ(items()[0]->LinkDescriptions()[0], "\r\n");

    whileOpen([&] { runOptions(form.get()); },
              [&] {
                  dialog->cbCHTTP->setFocus();
                  // On the options panel, Ctrl+Enter on the check box or on the dialog does not
                  // apply, so no settings key is written.
                  QTest::keyClick(dialog->cbCHTTP, Qt::Key_Return, Qt::ControlModifier);
                  QTest::keyClick(dialog.get(), Qt::Key_Return, Qt::ControlModifier);
                  EXPECT_TRUE(dialog->isVisible());
              });
    EXPECT_FALSE(UserKeyExists(SettingsKey)) << "the options were not applied";
}

TEST_F(DialogPanels, EnterPressesTheFocusedButtonAndNothingElse)
{
    whileOpen([&] { runOptions(form.get()); },
              [&] {
                  dialog->cbCHTTP->setFocus();
                  QTest::keyClick(dialog->cbCHTTP, Qt::Key_Return);
                  EXPECT_TRUE(dialog->isVisible()) << "Enter on a check box keeps the dialog open";
                  // Unchecked before applying, so the stored flag read afterwards must be false.
                  dialog->cbCHTTP->setChecked(false);
                  dialog->bApply->setFocus();
                  QTest::keyClick(dialog->bApply, Qt::Key_Return);
              },
              true);
    ASSERT_TRUE(UserKeyExists(SettingsKey)) << "Enter on Apply applied the options";
    EXPECT_FALSE(ReadUserFlag(SettingsKey, "ClipboardHookHTTP"));

    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  dialog->eAddress->setText(QStringLiteral("example.org"));
                  dialog->eAddress->setFocus();
                  QTest::keyClick(dialog->eAddress, Qt::Key_Return);
                  EXPECT_TRUE(dialog->isVisible()) << "plain Enter in a field does nothing";
                  dialog->bCancel->setFocus();
                  // Keypad Enter on the focused Cancel closes the dialog without filing the typed
                  // address.
                  QTest::keyClick(dialog->bCancel, Qt::Key_Enter, Qt::KeypadModifier);
              },
              true);
    EXPECT_EQ(items()[0]->LinkAddresses().Count(), 0) << "Enter on Cancel added nothing";
}

TEST_F(DialogPanels, TheWindowManagersCloseIsCancel)
{
    // Settings are stored with the flag on, so reloading them on cancel must check the box again.
    createSettingsKey();
    WriteUserFlag(SettingsKey, "ClipboardHookHTTP", true);
    whileOpen([&] { runOptions(form.get()); },
              [&] {
                  dialog->cbCHTTP->setChecked(false);
                  // close() asks to close the way the window manager's close button does. The
                  // dialog treats it as Cancel, which reloads the settings and undoes the
                  // unchecking.
                  dialog->close();
              },
              true);
    EXPECT_TRUE(dialog->cbCHTTP->isChecked()) << "the settings were reloaded";
}

TEST_F(DialogPanels, EscClosesEveryPanelThroughCancel)
{
    createSettingsKey();
    WriteUserFlag(SettingsKey, "ClipboardHookHTTP", true);
    using Command = void (TForm1::*)();
    // The check box lives on the options panel, which is hidden in these three modes, yet Esc
    // still reloads it.
    for (Command command :
         {&TForm1::a_link_addExecute, &TForm1::help_aboutClick, &TForm1::a_image_changeExecute}) {
        whileOpen([&] { (form.get()->*command)(); },
                  [&] {
                      dialog->cbCHTTP->setChecked(false);
                      // Esc goes to the focused widget, or to the dialog itself when no widget has
                      // focus.
                      QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
                      QTest::keyClick(focus, Qt::Key_Escape);
                  },
                  true);
        EXPECT_TRUE(dialog->cbCHTTP->isChecked()) << "the settings were reloaded";
    }
    whileOpen([&] { runOptions(form.get()); },
              [&] {
                  // On the options panel itself, Esc from the focused check box also cancels and
                  // reloads.
                  dialog->cbCHTTP->setFocus();
                  dialog->cbCHTTP->setChecked(false);
                  QTest::keyClick(dialog->cbCHTTP, Qt::Key_Escape);
              },
              true);
    EXPECT_TRUE(dialog->cbCHTTP->isChecked());
}

TEST_F(DialogPanels, LanguageSwitchShowsAtTheNextOpening)
{
    writeLanguage("Other.lng", languageEntries("xx"));
    // The switch happens while the dialog is closed; its texts take the new language when it next
    // opens.
    form->ApplyLanguage(programFile("Other.lng"));
    whileOpen([&] { runOptions(form.get()); },
              [&] {
                  EXPECT_EQ(text(dialog->cbRAuto->text()), "AutoRun (xx)");
                  EXPECT_EQ(text(dialog->windowTitle()), "MOptionsSettings (xx)");
              });
}

TEST_F(DialogPanels, OpeningWhileOpenLeavesTheOpenPanelAlone)
{
    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  const QSize open = dialog->size();
                  EXPECT_GE(open.width(), 385);
                  // A second open command while the link panel shows changes nothing: same panel,
                  // same size, same handler.
                  runOptions(form.get());
                  EXPECT_TRUE(dialog->isVisible());
                  EXPECT_TRUE(dialog->PanelLink->isVisible());
                  EXPECT_EQ(dialog->size(), open);
                  EXPECT_EQ(dialog->ApplyHandler(), &TForm2::ApplyLink);
              });
}
