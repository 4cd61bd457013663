// Every window of the program in each language that ships with it, at the desktop's font: no
// caption is wider than its box, and the fixed dialogs ask for no minimise or maximise box.
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "dialog/TForm2.h"
#include "model/CategoryPath.h"
#include "model/LinkRules.h"
#include "main/MainWindowFixture.h"
#include "setup/TForm3.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct ShippedLanguage
{
    const char* file;
    const char* tag;
};

const ShippedLanguage kLanguages[] = {{"English.LNG", "English"}, {"Russian.LNG", "Russian"}};

std::string describe(const QWidget* widget, const QString& caption, int needed)
{
    return fromQString(widget->objectName()) + " \"" + fromQString(caption) + "\" needs " +
           std::to_string(needed) + " of " + std::to_string(widget->width()) + " pixels";
}

int advance(const QWidget* widget, QString text)
{
    text.remove(u'&');
    return widget->fontMetrics().horizontalAdvance(text);
}

// The captions in `window` that their boxes cut, each with what it needs and what it has.
std::vector<std::string> cutCaptions(QWidget* window)
{
    std::vector<std::string> cut;
    const auto check = [&](const QWidget* widget, const QString& caption, int needed) {
        if (!caption.isEmpty() && widget->isVisibleTo(window) && needed > widget->width())
            cut.push_back(describe(widget, caption, needed));
    };
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (!label->wordWrap())
            check(label, label->text(), label->sizeHint().width());
    for (const QCheckBox* box : window->findChildren<QCheckBox*>())
        check(box, box->text(), box->sizeHint().width());
    // The text and a little room on either side for the button's frame.
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        check(button, button->text(), advance(button, button->text()) + 8);
    for (const QGroupBox* group : window->findChildren<QGroupBox*>())
        check(group, group->title(), advance(group, group->title()) + 12);
    for (const QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(window))
            continue;
        for (int section = 0; section < header->count(); ++section) {
            const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
            const int needed = advance(header, caption) + 8;
            if (needed > header->sectionSize(section))
                cut.push_back(describe(header, caption, needed) + " in its column");
        }
    }
    // The title in a title bar's bold face, beside the window icon and the close box.
    QFont bold = window->font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 60;
    if (title > window->width())
        cut.push_back(describe(window, window->windowTitle(), title) + " for its title");
    return cut;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

void expectNoMinimiseOrMaximise(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    // Without the customize flag Qt asks the window manager for every button.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << fromQString(window->objectName());
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << fromQString(window->objectName());
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << fromQString(window->objectName());
}

class WindowLooks : public ProgramFixture, public testing::WithParamInterface<ShippedLanguage>
{
protected:
    void SetUp() override
    {
        // The language files as the build puts them beside the program.
        for (const ShippedLanguage& language : kLanguages)
            std::filesystem::copy_file(std::filesystem::path(PELVOR_PROGRAM_DIR) / language.file,
                                       programFile(language.file));
        writeIcon("A.BMP", Qt::red);
        ChosenLanguageFile = GetParam().file;
        form = createMainForm();
        dialog = std::make_unique<TForm2>();
        TTovTreeNode* work = form->TreeView->Items().AddChild(nullptr, "Work");
        form->TreeView->SetSelected(form->TreeView->Items().AddChild(work, "Programming"));
    }

    // Runs `command`, which opens the dialog, and `check` on the open dialog.
    void onDialog(const std::function<void()>& command, const std::function<void()>& check)
    {
        bool ran = false;
        QTimer::singleShot(0, dialog.get(), [&] {
            ran = true;
            check();
            dialog->bCancelClick();
        });
        command();
        EXPECT_TRUE(ran) << "the dialog was not shown";
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> dialog;
};

} // namespace

TEST_P(WindowLooks, MainWindowShowsEveryCaptionWhole)
{
    form->show();
    ASSERT_EQ(ChosenLanguageFile, GetParam().file);
    EXPECT_EQ(joined(cutCaptions(form.get())), "");
    EXPECT_LE(form->menuBar()->sizeHint().width(), form->width()) << "every menu shows in the bar";
}

TEST_P(WindowLooks, EveryDialogPanelShowsEveryCaptionWhole)
{
    const std::pair<const char*, std::function<void()>> openings[] = {
        {"link", [&] { form->a_link_addExecute(); }},
        {"options", [&] { form->options_settingsClick(form->options_settings); }},
        {"about", [&] { form->help_aboutClick(); }},
        {"image", [&] { form->a_image_changeExecute(); }},
    };
    for (const auto& [name, command] : openings) {
        SCOPED_TRACE(name);
        onDialog(command, [&] {
            EXPECT_EQ(joined(cutCaptions(dialog.get())), "");
            expectNoMinimiseOrMaximise(dialog.get());
            // The buttons lie inside the window, Apply left of Cancel without touching it.
            EXPECT_TRUE(dialog->rect().contains(dialog->bCancel->geometry()));
            if (dialog->bApply->isVisible()) {
                EXPECT_LT(dialog->bApply->geometry().right(), dialog->bCancel->x());
            }
        });
    }
}

TEST_P(WindowLooks, SetupShowsEveryCaptionWholeInEachLanguageOfItsBox)
{
    TForm3 setup(*form);
    setup.show();
    expectNoMinimiseOrMaximise(&setup);
    for (int i = 0; i < setup.cbLanguage->count(); ++i) {
        SCOPED_TRACE(fromQString(setup.cbLanguage->itemText(i)));
        setup.cbLanguage->setCurrentIndex(i);
        EXPECT_EQ(joined(cutCaptions(&setup)), "");
        EXPECT_GE(setup.width(), 384);
        EXPECT_GE(setup.height(), 170);
    }
    setup.hide();
}

TEST_P(WindowLooks, InputBoxesAreWideEnoughForTheirTitles)
{
    const std::pair<QAction*, std::string> boxes[] = {
        {form->file_new, form->KeptText("NewCollectionName")},
        {form->a_add_cat, ""},
        {form->a_add_subcat, CategoryPath(form->TreeView->Selected())},
    };
    for (const auto& [command, prompt] : boxes) {
        const std::string caption = StripAmpersands(fromQString(command->text()));
        SCOPED_TRACE(caption);
        const std::unique_ptr<QInputDialog> box = makeInputBox(nullptr, caption, prompt, "");
        box->show();
        EXPECT_EQ(joined(cutCaptions(box.get())), "");
        box->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, WindowLooks, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<ShippedLanguage>& info) { return info.param.tag; });
