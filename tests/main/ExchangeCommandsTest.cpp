/*
 * Tests the File menu's bookmark exchange: the menu layout, importing HTML and XBEL files under a
 * new top-level category with a report, rejecting unreadable files, asking about links the
 * collection already holds, keeping a damaged file up to the damage, and export followed by
 * import. The fixture writes two icons and rewrites the report texts as printf-style formats, so
 * the messages show the counts. It builds Work (with Tools and Empty) and Web. tree() renders the
 * whole tree through TreeText, and expectations compare these strings. Dialogs are answered in
 * order from the scripts queued on questions.
 */
#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "controls/TIconSet.h"
#include "exchange/TreeText.h"
#include "platform/Errors.h"

#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// PELVOR_TEST_DATA is the data root supplied by the build. The trailing slash lets file names be
// appended directly.
const std::string kData = std::string(PELVOR_TEST_DATA) + "/exchange/";

// nested.xbel: two folders, four bookmarks (one outside the folders), a separator and an alias.
const char* const kNestedTree =
    "nested\n"
    "- file:///home/user | Home\n"
    "  Projects\n"
    "  - https://kde.org/ | KDE & friends\\r\\nDesktop environment\\r\\nand applications\n"
    "  - https://example.org/no-title | \n"
    "    Документация\n"
    "    - https://docs.kde.org/?lang=ru&x=<1> | Справка\n";

class ExchangeCommandsTest : public ProgramFixture
{
protected:
    // TreeViewClick makes the list show Web's one link, which later tests count. Modified is
    // cleared last, so building the tree does not count as a change.
    void SetUp() override
    {
        Entries entries = languageEntries("en");
        for (auto& [key, text] : entries)
            if (key == "ImportDone")
                text = "%d categories, %d links, %d skipped";
            else if (key == "ImportStopped")
                text = "stopped at line %d: %s";
            else if (key == "ImportAlreadyFiled")
                text = "%d of %d held";
            else if (key == "ImportLeftOut")
                text = "left out %d";
        writeLanguage("EN.LNG", entries);
        writeIcon("FOLDER.BMP", Qt::yellow);
        writeIcon("BOOKMARK.BMP", Qt::blue);
        form = createMainForm();
        TTovTreeNodes& items = form->TreeView->Items();
        TTovTreeNode* work = items.AddChild(nullptr, "Work");
        addLink(work, "http://qt.io/", "Qt\r\nwidgets");
        TTovTreeNode* tools = items.AddChild(work, "Tools");
        addLink(tools, "ftp://ftp.example.org/", "Files & more");
        items.AddChild(tools, "Empty");
        TTovTreeNode* web = items.AddChild(nullptr, "Web");
        addLink(web, "mailto:me@example.com", "me");
        form->TreeView->SetSelected(web);
        form->TreeViewClick(form->TreeView);
        Modified = false;
    }

    void TearDown() override { form.reset(); }

    static void addLink(TTovTreeNode* node, const std::string& address, const std::string& description)
    {
        node->LinkAddresses().Add(address);
        node->LinkDescriptions().Add(description);
    }

    std::string tree() const { return TreeText(form->TreeView->Items()); }

    std::unique_ptr<TForm1> form;
};

// Every line of a tree one level deeper, under a new top-level category.
std::string underCategory(const std::string& caption, const std::string& text)
{
    std::istringstream in(text);
    std::string result = caption + "\n";
    for (std::string line; std::getline(in, line);)
        result += "  " + line + "\n";
    return result;
}

} // namespace

// Checks the File menu order, with separators shown as "-". The import and export commands come
// before the final separator and Exit. Both have pictures, and the filter text is kept under
// BookmarkFiles.
TEST_F(ExchangeCommandsTest, MenuItemsStandBeforeExitWithTheirCaptionsAndPictures)
{
    QStringList names;
    for (const QAction* action : form->pv_file->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(names.join(u','),
              u"file_new,file_open,file_save,file_saveas,-,file_import,file_import_browser,file_export,-,file_exit");
    EXPECT_EQ(fromQString(form->file_import->text()), "&MFileImport (en)");
    EXPECT_EQ(fromQString(form->file_export->text()), "&MFileExport (en)");
    EXPECT_FALSE(form->file_import->icon().isNull());
    EXPECT_FALSE(form->file_export->icon().isNull());
    EXPECT_EQ(form->KeptText("BookmarkFiles"), "BookmarkFiles (en)");
}

// The open dialog starts in HOME and filters for .html, .htm and .xbel. The new root is selected,
// its name is in the edit field, and its list shows the one bookmark outside the folders. It gets
// the bookmark icon, while its first subcategory gets none. The report counts 2 categories, 4
// links and 2 skipped entries.
TEST_F(ExchangeCommandsTest, ImportAddsTheFileUnderANewCategoryAndReportsWhatCame)
{
    const std::string before = tree();
    questions.answerFile(kData + "nested.xbel").answerMessage(MessageAnswer::Ok);
    form->file_import->trigger();

    ASSERT_EQ(questions.asked.size(), 2u);
    const FileDialogOptions& dialog = questions.asked[0].file;
    EXPECT_EQ(dialog.mode, FileDialogMode::Open);
    EXPECT_EQ(dialog.title, "MFileImport (en)");
    EXPECT_EQ(dialog.filter, "BookmarkFiles (en)|*.html;*.htm;*.xbel|AllFiles (en)|*.*");
    EXPECT_EQ(std::filesystem::path(dialog.initialFolder), std::filesystem::path(std::getenv("HOME")));

    EXPECT_EQ(tree(), before + kNestedTree);
    EXPECT_TRUE(Modified);
    TTovTreeNodes& items = form->TreeView->Items();
    TTovTreeNode* added = items.Root(items.RootCount() - 1);
    EXPECT_EQ(form->TreeView->Selected(), added);
    EXPECT_EQ(fromQString(form->Edit->text()), "nested");
    EXPECT_EQ(form->ListView->Count(), 1) << "the bookmark outside the folders";
    ASSERT_EQ(form->Icons->Names().size(), 2u);
    // The test does not fix the order of the two loaded icon names, so the bookmark icon's index
    // is looked up.
    const int bookmark = form->Icons->Names()[0] == "BOOKMARK.BMP" ? 0 : 1;
    EXPECT_EQ(added->ImageName(), "BOOKMARK.BMP");
    EXPECT_EQ(added->ImageIndex(), bookmark);
    EXPECT_EQ(added->SelectedIndex(), bookmark);
    EXPECT_EQ(added->GetFirstChild()->ImageIndex(), -1);

    const auto& report = questions.asked[1];
    EXPECT_EQ(report.caption, "MFileImport (en)");
    EXPECT_EQ(report.text, "2 categories, 4 links, 2 skipped");
    EXPECT_EQ(report.buttons, MessageButtons::Ok);
    EXPECT_EQ(report.icon, MessageIcon::None);

    // A second import of the same file stands beside the first, when its links, all held
    // already, are not left out.
    questions.answerFile(kData + "nested.xbel")
        .answerMessage(MessageAnswer::No)
        .answerMessage(MessageAnswer::Ok);
    form->file_importClick();
    EXPECT_EQ(tree(), before + kNestedTree + kNestedTree);
}

// Empty, truncated, web-page, OPML, missing, and valid XBEL content under a .txt name each throw
// EPelvorError. The tree, selection, list and Modified stay as they were, and no message is shown.
TEST_F(ExchangeCommandsTest, FileThatCannotBeImportedRaisesAndChangesNothing)
{
    TempDir dir;
    WriteFile(dir.file("places.txt"), ReadFile(kData + "nested.xbel"));
    const std::string files[] = {kData + "damaged/empty.html",    kData + "damaged/truncated.xbel",
                                 kData + "damaged/web-page.html", kData + "damaged/opml.xbel",
                                 dir.file("missing.html"),        dir.file("places.txt")};
    const std::string before = tree();
    TTovTreeNode* selected = form->TreeView->Selected();
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        questions.answerFile(file);
        EXPECT_THROW(form->file_importClick(), EPelvorError);
        EXPECT_EQ(tree(), before);
        EXPECT_FALSE(Modified);
        EXPECT_EQ(form->TreeView->Selected(), selected);
        EXPECT_EQ(form->ListView->Count(), 1);
        EXPECT_TRUE(questions.messages().empty());
    }
}

// Links the collection holds already, however spelled, are asked about once; links the file
// holds twice stay.
TEST_F(ExchangeCommandsTest, ImportAsksOnceToLeaveOutLinksTheCollectionHolds)
{
    TempDir dir;
    const std::string file = dir.file("dups.html");
    WriteFile(file,
              "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
              "<DT><A HREF=\"HTTP://QT.IO\">Qt</A>\n"
              "<DT><A HREF=\"https://new.example/\">New</A>\n"
              "<DT><A HREF=\"https://new.example\">New again</A>\n"
              "<DT><A HREF=\"ftp://ftp.example.org:21/?utm_source=x\">Files</A>\n"
              "</DL><p>\n");
    const std::string before = tree();
    questions.answerFile(file).answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Ok);
    form->file_importClick();
    ASSERT_EQ(questions.asked.size(), 3u);
    EXPECT_EQ(questions.asked[1].text, "2 of 4 held");
    EXPECT_EQ(questions.asked[1].buttons, MessageButtons::YesNo);
    EXPECT_EQ(questions.asked[2].text, "0 categories, 4 links, 0 skipped\nleft out 2");
    EXPECT_EQ(tree(), before + "dups\n- https://new.example/ | New\n- https://new.example | New again\n");

    // No keeps every link read.
    questions.answerFile(file).answerMessage(MessageAnswer::No).answerMessage(MessageAnswer::Ok);
    form->file_importClick();
    EXPECT_EQ(questions.asked.at(4).text, "4 of 4 held") << "the first import's links count as held now";
    EXPECT_EQ(questions.asked.at(5).text, "0 categories, 4 links, 0 skipped");
    EXPECT_EQ(form->TreeView->Items().Root(form->TreeView->Items().RootCount() - 1)->LinkAddresses().Count(),
              4);
}

TEST_F(ExchangeCommandsTest, DamagedFileIsKeptUpToTheDamageOnlyWhenTheUserSaysSo)
{
    const std::string file = kData + "damaged/inner-list-closed-only.html";
    const std::string before = tree();
    questions.answerFile(file).answerMessage(MessageAnswer::No);
    form->file_importClick();
    EXPECT_EQ(tree(), before);
    EXPECT_FALSE(Modified);
    const auto& question = questions.asked.at(1);
    EXPECT_EQ(question.text, "1 categories, 1 links, 0 skipped\nstopped at line 2: ImportStoppedList (en)");
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);

    questions.answerFile(file).answerMessage(MessageAnswer::Yes);
    form->file_importClick();
    EXPECT_EQ(tree(), before + "inner-list-closed-only\n  a\n  - x | y\n");
    EXPECT_TRUE(Modified);
}

class ExchangeRoundTrip : public ExchangeCommandsTest, public testing::WithParamInterface<const char*>
{
};

// Export suggests the current file's name with html as its extension (Collection.PLV gives
// Collection.html) and leaves the tree and Modified untouched. After the tree is cleared, the
// import puts the original tree under "links". The report counts the original four categories
// (Work, Tools, Empty, Web) and three links, not the new root.
TEST_P(ExchangeRoundTrip, ExportedFileImportsAsTheSameTree)
{
    TempDir dir;
    const std::string file = dir.file(GetParam());
    CurrentFile = "Collection.PLV";
    const std::string original = tree();
    questions.answerFile(file);
    form->file_export->trigger();
    ASSERT_EQ(questions.asked.size(), 1u);
    const FileDialogOptions& dialog = questions.asked[0].file;
    EXPECT_EQ(dialog.mode, FileDialogMode::Save);
    EXPECT_EQ(dialog.title, "MFileExport (en)");
    EXPECT_EQ(dialog.filter, "BookmarkFiles (en)|*.html;*.htm;*.xbel|AllFiles (en)|*.*");
    EXPECT_EQ(dialog.fileName, "Collection.html");
    EXPECT_EQ(dialog.defaultExtension, "html");
    EXPECT_EQ(std::filesystem::path(dialog.initialFolder), std::filesystem::path(std::getenv("HOME")));
    EXPECT_FALSE(Modified);
    EXPECT_EQ(tree(), original);

    form->TreeView->Items().Clear();
    questions.answerFile(file).answerMessage(MessageAnswer::Ok);
    form->file_importClick();
    EXPECT_EQ(tree(), underCategory("links", original));
    EXPECT_EQ(questions.messages().back(), "4 categories, 3 links, 0 skipped");
}

INSTANTIATE_TEST_SUITE_P(Formats, ExchangeRoundTrip,
                         testing::Values("links.html", "links.htm", "links.xbel"));

// Without a current file the suggestion is Untitled.html. The chosen links.txt is written under
// that exact name, with no .html appended, and its content is still the HTML bookmark format.
TEST_F(ExchangeCommandsTest, ExportKeepsTheChosenNameAndWritesHtmlForAnotherExtension)
{
    TempDir dir;
    questions.answerFile(dir.file("links.txt"));
    form->file_exportClick();
    EXPECT_EQ(questions.asked.at(0).file.fileName, "Untitled.html");
    EXPECT_FALSE(std::filesystem::exists(dir.file("links.txt.html")));
    EXPECT_EQ(ReadFile(dir.file("links.txt")).rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>", 0), 0u);
}

// Both file dialogs are cancelled with nullopt. No further question follows, the tree and Modified
// are unchanged, and HOME holds the same number of entries as before.
TEST_F(ExchangeCommandsTest, CancelledDialogsChangeNothing)
{
    const std::string before = tree();
    const auto homeEntries = [] {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(std::getenv("HOME")))
            ++count;
        return count;
    };
    const int inHome = homeEntries();
    questions.answerFile(std::nullopt).answerFile(std::nullopt);
    form->file_import->trigger();
    form->file_export->trigger();
    EXPECT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(tree(), before);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(homeEntries(), inHome);
}
