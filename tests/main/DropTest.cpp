/*
 * Tests of drag and drop in the main window. The free functions `DroppedLinks` and `DroppedFiles`
 * are checked directly against MIME data in the formats browsers use. The fixture then drives
 * `CanDropOn` and `DropOn` on the tree and list viewports, checking which drops are accepted and
 * where links or files end up. It also checks the MIME data `ListViewDragData` builds for a link
 * dragged out of the list, and a browser import that goes through the browser import window.
 */
#include "dialog/DialogFixture.h"
#include "main/LinkDrop.h"

#include "controls/TListView.h"
#include "exchange/BrowserProfiles.h"
#include "exchange/TreeText.h"
#include "main/TBrowserImportWindow.h"
#include "model/CollectionFile.h"
#include "support/BrowserFixtures.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>

using testing_support::TempDir;
using testing_support::UserText;

namespace {

// Copies the string's UTF-16 code units as raw bytes in host order. `size()` counts 16-bit units,
// so "ab" gives 4 bytes.
QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Writes one "address | title" line per link, so a link with no title ends in "| " and an empty
// vector gives "".
std::string linksText(const std::vector<TDroppedLink>& links)
{
    std::string text;
    for (const TDroppedLink& link : links)
        text += link.address + " | " + link.title + "\n";
    return text;
}

class DropTest : public DialogFixture
{
protected:
    // Builds two categories, "First" with one link whose description has two lines and "Target"
    // with none. First is selected and clicked so the list shows its link. `Modified` is then
    // reset so each test sees only its own changes.
    void SetUp() override
    {
        createWindows();
        TTovTreeNode* first = items().AddChild(nullptr, "First");
        first->AddLink("http://first.example/", "First link\r\nmore about it");
        target = items().AddChild(nullptr, "Target");
        form->show();
        form->TreeView->SetSelected(first);
        form->TreeViewClick(form->TreeView);
        Modified = false;
    }

    // A point of the tree's viewport on the row of `node`.
    QPoint pointOf(const TTovTreeNode* node) const
    {
        for (int y = 0; y < form->TreeView->viewport()->height(); ++y)
            if (form->TreeView->GetNodeAt(4, y) == node)
                return {4, y};
        ADD_FAILURE() << "no row for " << node->Text();
        return {};
    }

    QWidget* tree() const { return form->TreeView->viewport(); }
    QWidget* list() const { return form->ListView->viewport(); }

    TTovTreeNode* target = nullptr;
};

} // namespace

TEST(LinkDrop, EachFormatOfABrowserGivesItsLinks)
{
    struct Case
    {
        const char* name;
        QString format;
        QByteArray bytes;
        const char* links;
    };
    // Each case gives a format, its bytes and the expected `linksText`. The moz-url format
    // alternates address and title lines. The uri-list format skips `#` comment lines and gives no
    // titles. Plain text keeps only trimmed lines that read as addresses. A `file:` address is not
    // taken as a link.
    const Case cases[] = {
        {"Firefox: addresses with titles, UTF-16", QStringLiteral("text/x-moz-url"),
         utf16(
             QStringLiteral("https://example.org/a?x=1\nКвантовая механика\nhttps://example.org/b\nB page")),
         "https://example.org/a?x=1 | Квантовая механика\nhttps://example.org/b | B page\n"},
        {"Netscape's, on X11", QStringLiteral("_NETSCAPE_URL"), QByteArray("https://example.org/n\r\nN page"),
         "https://example.org/n | N page\n"},
        {"a list of addresses", QStringLiteral("text/uri-list"),
         QByteArray("# a comment\r\nhttps://example.org/1\r\nftp://example.org/2\r\n"),
         "https://example.org/1 | \nftp://example.org/2 | \n"},
        {"plain text that reads as addresses", QStringLiteral("text/plain"),
         QByteArray("  www.example.org/page  \nmailto:me@example.org\nnot an address\n"),
         "www.example.org/page | \nmailto:me@example.org | \n"},
        {"plain text without one", QStringLiteral("text/plain"), QByteArray("just some words"), ""},
        {"files are no links", QStringLiteral("text/uri-list"), QByteArray("file:///tmp/a.plv\r\n"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.format, c.bytes);
        EXPECT_EQ(linksText(DroppedLinks(data)), UserText(c.links));
    }
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.plv")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/b.html"))});
    // `DroppedFiles` returns the local paths only when every dropped address is a local file. One
    // web address among them gives an empty result.
    EXPECT_EQ(DroppedFiles(files), (std::vector<std::string>{"/tmp/a.plv", "/tmp/b.html"}));
    files.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a.plv")), QUrl(QStringLiteral("https://example.org/"))});
    EXPECT_TRUE(DroppedFiles(files).empty()) << "a file among links";
}

TEST_F(DropTest, OneLinkOnACategoryOpensTheLinkPanelForIt)
{
    for (const bool onTree : {true, false}) {
        SCOPED_TRACE(onTree ? "tree" : "list");
        QMimeData data;
        data.setData(QStringLiteral("text/x-moz-url"),
                     utf16(QStringLiteral("https://example.org/page\nThe page")));
        // For the list pass, Target is selected first so the list shows Target, which then
        // receives the link.
        if (!onTree) {
            form->TreeView->SetSelected(target);
            form->TreeViewClick(form->TreeView);
        }
        QWidget* where = onTree ? tree() : list();
        const QPoint point = onTree ? pointOf(target) : QPoint(5, 5);
        ASSERT_TRUE(form->CanDropOn(where, data, point));
        // The link dialog opens prefilled with the dropped address, its title and the category
        // under the drop. Apply adds the link.
        whileOpen([&] { form->DropOn(where, data, point); },
                  [&] {
                      EXPECT_EQ(text(dialog->eAddress->text()), "https://example.org/page");
                      EXPECT_EQ(text(dialog->eDesc->toPlainText()), "The page");
                      EXPECT_EQ(text(dialog->cbCategory->currentText()), "Target");
                      dialog->bApplyClick();
                  },
                  true);
        EXPECT_EQ(LinkLines(target, " | "),
                  (std::vector<std::string>{"https://example.org/page | The page"}));
        // The link is removed so the next pass starts with Target empty.
        target->DeleteLink(0);
    }
}

TEST_F(DropTest, SeveralLinksAreFiledTogetherAfterOneQuestion)
{
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 QByteArray("https://example.org/1\r\nhttps://example.org/2\r\n"));
    // Two links raise one question. No must leave Target untouched and `Modified` clear, while Yes
    // files both links with empty titles.
    questions.answerMessage(MessageAnswer::No);
    form->DropOn(tree(), data, pointOf(target));
    EXPECT_EQ(target->LinkCount(), 0);
    EXPECT_FALSE(Modified);
    questions.answerMessage(MessageAnswer::Yes);
    form->DropOn(tree(), data, pointOf(target));
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[1].text, "DropLinks (en)\nTarget ?");
    EXPECT_EQ(LinkLines(target, " | "),
              (std::vector<std::string>{"https://example.org/1 | ", "https://example.org/2 | "}));
    EXPECT_TRUE(Modified);
    EXPECT_EQ(form->ListView->Category(), target) << "the list shows where they went";

    // Below the last category, and text that holds no address, take nothing.
    EXPECT_FALSE(form->CanDropOn(tree(), data, QPoint(4, tree()->height() - 1)));
    QMimeData words;
    words.setText(QStringLiteral("no address here"));
    EXPECT_FALSE(form->CanDropOn(tree(), words, pointOf(target)));
}

TEST_F(DropTest, ALinkDraggedOutCarriesItsAddressAndTitle)
{
    // The centre of the list's first row, which holds First's link.
    const QPoint row = form->ListView->visualRect(form->ListView->model()->index(0, 0)).center();
    std::unique_ptr<QMimeData> data(form->ListViewDragData(row));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl(QStringLiteral("http://first.example/"))});
    EXPECT_EQ(data->text(), QStringLiteral("http://first.example/"));
    EXPECT_EQ(linksText(DroppedLinks(*data)), "http://first.example/ | First link\n");
    // The Netscape format carries the address and only the first line of the two-line description.
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("_NETSCAPE_URL"))),
              QStringLiteral("http://first.example/\nFirst link"));
    // A link may not go back onto the list it came from, only onto another category.
    EXPECT_FALSE(form->CanDropOn(list(), *data, row)) << "back onto its own list";
    EXPECT_TRUE(form->CanDropOn(tree(), *data, pointOf(target))) << "onto another category";
    EXPECT_FALSE(form->ListViewDragData(QPoint(5, list()->height() - 1))) << "below the last link";
}

TEST_F(DropTest, FilesDroppedAreOpenedOrImported)
{
    createSettingsKey();
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "ch");
    const std::string bookmarks = testing_support::MakeChromiumBookmarks(dir.path() / "ch");
    const std::string places = testing_support::MakeFirefoxPlaces(dir.path());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(bookmarks)),
                  QUrl::fromLocalFile(QString::fromStdString(places))});
    ASSERT_TRUE(form->CanDropOn(form.get(), data, QPoint()));
    // The second file holds links the first brought in: asked once whether to leave them out.
    questions.answerMessage(MessageAnswer::Ok).answerMessage(MessageAnswer::No).answerMessage(MessageAnswer::Ok);
    form->DropOn(form.get(), data, QPoint());
    ASSERT_EQ(questions.asked.size(), 3u);
    EXPECT_EQ(questions.asked[1].text.rfind("ImportAlreadyFiled (en)", 0), 0u) << questions.asked[1].text;
    std::string captions;
    for (const TTovTreeNode* node = items().GetFirstNode(); node; node = node->GetNextSibling())
        captions += node->Text() + ";";
    // Each imported file adds one category after the existing two.
    EXPECT_EQ(captions, "First;Target;Bookmarks;places;");
    EXPECT_TRUE(Modified);

    // A collection opens in place of this one, after the question about the changes.
    TTovTreeNodes saved;
    saved.AddChild(nullptr, "Saved");
    SaveToFile(saved, dir.file("other.plv"));
    QMimeData collection;
    collection.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("other.plv")))});
    // No gives up the unsaved changes from the import, so the dropped collection replaces the tree
    // and becomes `CurrentFile`.
    questions.answerMessage(MessageAnswer::No);
    form->DropOn(list(), collection, QPoint(1, 1));
    EXPECT_EQ(CurrentFile, dir.file("other.plv"));
    EXPECT_EQ(TreeText(items()), "Saved\n");
}

TEST_F(DropTest, TheChosenBrowserProfileComesInUnderACategoryNamedAfterIt)
{
    TempDir home;
    std::filesystem::create_directories(home.path() / ".config/google-chrome/Default");
    testing_support::MakeChromiumBookmarks(home.path() / ".config/google-chrome/Default");
    // `HOME` points at a temporary home with one profile, and `XDG_CONFIG_HOME` is removed so the
    // profile is looked for under that home.
    testing_support::ScopedEnvironment setHome("HOME", home.path());
    testing_support::ScopedEnvironment noConfig("XDG_CONFIG_HOME", nullptr);
    questions.answerMessage(MessageAnswer::Ok);
    bool listed = false;
    // A zero-delay timer runs once the import window's event loop is running. It checks that the
    // window lists exactly that one profile with "4" in its third column and has it chosen, then
    // accepts the window.
    QTimer::singleShot(0, form.get(), [&] {
        ASSERT_TRUE(form->BrowserImportWindow);
        TBrowserImportWindow& window = *form->BrowserImportWindow;
        listed = window.lvProfiles->topLevelItemCount() == 1 &&
                 window.lvProfiles->topLevelItem(0)->text(2) == QStringLiteral("4") && window.Chosen() == 0;
        window.accept();
    });
    form->file_import_browserClick();
    EXPECT_TRUE(listed);
    // The import becomes the third top-level category, after First and Target, with the profile's
    // bookmarks bar under it.
    const TTovTreeNode* imported = items().GetFirstNode()->GetNextSibling()->GetNextSibling();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->Text(), "Google Chrome - Default");
    EXPECT_EQ(imported->GetFirstChild()->Text(), "Bookmarks bar");
    EXPECT_EQ(questions.messages().back(), "ImportDone (en)");
}
