#include "main/DiskWatchFixture.h"

#include "controls/ModalQuestions.h"
#include "model/CollectionDocument.h"
#include "model/DocumentCommands.h"
#include "model/DocumentMerge.h"
#include "model/VersionLog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>

using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

struct Link
{
    std::string address;
    std::string description;
};

struct Folder
{
    std::string caption;
    std::vector<Link> links;
};

std::string collectionBytes(const std::vector<Folder>& folders)
{
    TTovTreeNodes nodes;
    for (const Folder& folder : folders) {
        TTovTreeNode* node = nodes.AddChild(nullptr, folder.caption);
        for (const Link& link : folder.links)
            node->AddLink(link.address, link.description);
    }
    return CollectionBytes(nodes);
}

// The file and the program's collection at the start of each test: the version both sides
// grew from.
const std::vector<Folder> kBase = {
    {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}}},
    {"Home", {{"http://home", "H"}, {"http://home2", "H2"}}},
};

// The merge's counts written out by the summary: "file: +added -deleted >moved ~changed !conflicts".
class MergeCommandsTest : public DiskWatchTest
{
protected:
    Entries language() const override
    {
        Entries entries = languageEntries("en");
        for (auto& [key, text] : entries)
            if (key == "MergeDone")
                text = "%s: +%d -%d >%d ~%d !%d";
            else if (key == "MergeCopyFound")
                text = "copy %s %s";
            else if (key == "MergeTooManyDeleted")
                text = "too many %s %d/%d";
        return entries;
    }

    void SetUp() override
    {
        DiskWatchTest::SetUp();
        writeOnDisk(path, collectionBytes(kBase));
        form->file_openClick(nullptr);
        // The check queued by the open finds nothing to offer.
        QCoreApplication::processEvents();
        ASSERT_TRUE(questions.asked.empty());
    }

    // Another program's write, its time moved on as a second computer's clock would.
    static void writeOnDisk(const std::string& file, const std::string& bytes)
    {
        const std::string temporary = file + ".elsewhere";
        WriteFile(temporary, bytes);
        std::filesystem::rename(temporary, file);
        std::filesystem::last_write_time(file,
                                         std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    }

    TTovTreeNode* category(const std::string& caption) const
    {
        for (TTovTreeNode* node = form->TreeView->Items().GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == caption)
                return node;
        return nullptr;
    }

    // A link added here through the document, as the link dialog adds it.
    void addHere(const std::string& caption, const std::string& address, const std::string& description = "")
    {
        TTovTreeNode* node = category(caption);
        Document().Execute(std::make_unique<AddLinkCommand>(node, node->LinkCount(), address, description));
    }

    std::vector<std::string> links(const std::string& caption) const
    {
        const TTovTreeNode* node = category(caption);
        return node ? LinkLines(node, "|") : std::vector<std::string>{"(no category " + caption + ")"};
    }

    static std::vector<std::string> linksIn(const std::string& bytes, const std::string& caption)
    {
        TTovTreeNodes nodes;
        std::istringstream in(bytes);
        LoadFromStream(nodes, in);
        for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == caption)
                return LinkLines(node, "|");
        return {};
    }

    const ScriptedQuestions::Question& last() const { return questions.asked.back(); }

    static std::string trashed(const std::string& name)
    {
        return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/" + name;
    }
};

} // namespace

TEST_F(MergeCommandsTest, SaveOverAChangedFileMergesBothSidesThenSavesWithTheBackup)
{
    addHere("Work", "http://mine", "M");
    const std::string theirs = collectionBytes({
        {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}, {"http://theirs", "T"}}},
        {"Home", {{"http://home", "H"}}},
    });
    writeOnDisk(path, theirs);
    questions.answerChoice(0).answerMessage(MessageAnswer::Ok);
    form->file_saveClick();

    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[0].choices.front(), "Merge (en)");
    EXPECT_EQ(last().text, "links.plv: +1 -1 >0 ~0 !0");
    const std::vector<std::string> work = {"http://a|A", "http://b|B", "http://c|C", "http://mine|M",
                                           "http://theirs|T"};
    EXPECT_EQ(linksIn(ReadFile(path), "Work"), work);
    EXPECT_EQ(linksIn(ReadFile(path), "Home"), std::vector<std::string>{"http://home|H"});
    EXPECT_EQ(ReadFile(path + ".bak"), theirs);
    EXPECT_EQ(links("Work"), work);
    EXPECT_FALSE(Modified);
    // Saved over the merged version: the next save asks nothing.
    addHere("Home", "http://later");
    form->file_saveClick();
    EXPECT_EQ(questions.asked.size(), 2u);
}

TEST_F(MergeCommandsTest, TheChangedOnDiskNoticeMergesAsOneStepOfUndoWithConflictsListed)
{
    TTovTreeNode* work = category("Work");
    Document().Execute(std::make_unique<EditLinkCommand>(work, 0, "http://a", "mine's A"));
    Document().Execute(std::make_unique<DeleteLinkCommand>(work, 1));
    const std::string before = CollectionBytes(Document().Nodes());
    writeOnDisk(path, collectionBytes({
                          {"Work", {{"http://a", "theirs' A"}, {"http://b", "edited B"}, {"http://c", "C"}}},
                          {"Home", {{"http://home", "H"}, {"http://home2", "H2"}, {"http://new", ""}}},
                      }));
    questions.answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Ok);
    form->CheckOutsideChanges();

    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(questions.asked[0].text.rfind("ChangedOnDiskUnsaved (en)", 0), 0u);
    EXPECT_EQ(last().text.rfind("links.plv: +2 -0 >0 ~1 !2", 0), 0u) << last().text;
    EXPECT_EQ(last().table.columns,
              (std::vector<std::string>{"Category (en)", "MergeItem (en)", "MergeWhat (en)"}));
    EXPECT_EQ(last().table.rows,
              (std::vector<std::vector<std::string>>{{"Work", "http://a", "MergeBothDescriptions (en)"},
                                                     {"Work", "http://b", "MergeDeletedAndEdited (en)"}}));
    EXPECT_EQ(links("Work"), (std::vector<std::string>{"http://a|mine's A\r\n----------\r\ntheirs' A",
                                                       "http://b|edited B", "http://c|C"}));
    EXPECT_EQ(links("Home").back(), "http://new|");
    EXPECT_TRUE(Modified);
    EXPECT_EQ(Document().UndoTextKey(), "StepMerge");

    Document().Undo();
    EXPECT_EQ(CollectionBytes(Document().Nodes()), before);
    EXPECT_TRUE(Modified);
    // The window shows the collection brought back, not an empty list.
    ASSERT_NE(form->TreeView->Selected(), nullptr);
    EXPECT_EQ(form->ListView->Count(), form->TreeView->Selected()->LinkCount());
    EXPECT_GT(form->ListView->Count(), 0);
    // The file merged is the one the collection now grew from: saving asks nothing.
    Document().Redo();
    form->file_saveClick();
    EXPECT_EQ(questions.asked.size(), 2u);
    EXPECT_FALSE(Modified);
}

TEST_F(MergeCommandsTest, AMergeDeletingMoreThanAFifthOfTheLinksAsksFirst)
{
    addHere("Home", "http://mine");
    const std::string before = CollectionBytes(Document().Nodes());
    // Theirs deleted two of the five links.
    writeOnDisk(path, collectionBytes({{"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}}}}));

    questions.answerChoice(0).answerMessage(MessageAnswer::No).answerChoice(4);
    form->file_saveClick();
    ASSERT_EQ(questions.asked.size(), 3u);
    EXPECT_EQ(questions.asked[1].text, "too many links.plv 2/5");
    EXPECT_EQ(CollectionBytes(Document().Nodes()), before);
    EXPECT_EQ(Document().UndoTextKey(), "StepAddLink");
    EXPECT_TRUE(Modified);

    questions.asked.clear();
    questions.answerChoice(0).answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Ok);
    form->file_saveClick();
    EXPECT_EQ(links("Home"), std::vector<std::string>{"http://mine|"});
    EXPECT_FALSE(Modified);
}

TEST_F(MergeCommandsTest, ConflictCopiesAreOfferedOldestFirstMergedIntoTheTrashOrLeftForGood)
{
    const std::string newer = programFile("links.sync-conflict-20261217-101500-BBBBBBB.plv");
    const std::string older = programFile("links.sync-conflict-20261216-093012-AAAAAAA.plv");
    // The older copy, from another computer: a link added. The newer one deleted a link.
    WriteFile(older,
              collectionBytes({
                  {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}, {"http://copy", "K"}}},
                  {"Home", {{"http://home", "H"}, {"http://home2", "H2"}}},
              }));
    WriteFile(newer, collectionBytes({
                         {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}}},
                         {"Home", {{"http://home", "H"}}},
                     }));
    questions.answerMessage(MessageAnswer::Yes)
        .answerMessage(MessageAnswer::Ok)
        .answerMessage(MessageAnswer::No);
    form->CheckOutsideChanges();

    ASSERT_EQ(questions.asked.size(), 3u);
    EXPECT_EQ(questions.asked[0].text,
              "copy links.sync-conflict-20261216-093012-AAAAAAA.plv 2026-12-16 09:30");
    EXPECT_EQ(questions.asked[1].text.rfind("links.sync-conflict-20261216-093012-AAAAAAA.plv: +1 -0", 0), 0u);
    EXPECT_EQ(questions.asked[2].text,
              "copy links.sync-conflict-20261217-101500-BBBBBBB.plv 2026-12-17 10:15");
    EXPECT_EQ(links("Work").back(), "http://copy|K");
    EXPECT_EQ(links("Home").size(), 2u);
    EXPECT_TRUE(Modified);
    EXPECT_FALSE(std::filesystem::exists(older));
    EXPECT_TRUE(std::filesystem::exists(trashed(std::filesystem::path(older).filename().string())));
    EXPECT_TRUE(std::filesystem::exists(newer));

    // No is for good: neither at the next return nor after the next open.
    form->CheckOutsideChanges();
    EXPECT_EQ(questions.asked.size(), 3u);
}

TEST_F(MergeCommandsTest, ACopyOfThisComputersLostSaveMergesAgainstTheVersionBeforeIt)
{
    // Here: one link deleted, one added, saved. Another computer saved its own version at the
    // same time and won; the sync service kept this computer's save as a conflict copy.
    Document().Execute(std::make_unique<DeleteLinkCommand>(category("Work"), 0));
    addHere("Home", "http://mine");
    form->file_saveClick();
    const std::string mine = ReadFile(path);
    const std::string copy = programFile("links.sync-conflict-20261217-093012-MINEMIN.plv");
    WriteFile(copy, mine);
    writeOnDisk(path, collectionBytes({
                          {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}}},
                          {"Home", {{"http://home", "H"}, {"http://home2", "H2"}, {"http://theirs", ""}}},
                      }));
    // The window comes back: the file is loaded again (nothing unsaved here), then the copy
    // offered.
    questions.answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Ok);
    form->CheckOutsideChanges();
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[1].text.rfind("links.sync-conflict-20261217-093012-MINEMIN.plv: +1 -1", 0), 0u)
        << questions.asked[1].text;
    // The deletion made here holds: the base is the version loaded before the lost save.
    EXPECT_EQ(links("Work"), (std::vector<std::string>{"http://b|B", "http://c|C"}));
    EXPECT_EQ(links("Home"), (std::vector<std::string>{"http://home|H", "http://home2|H2", "http://theirs|",
                                                       "http://mine|"}));
}

// An activation that arrives while a question is open (a window manager gives the focus back
// to the program while the box shows) asks nothing on top of it.
TEST_F(MergeCommandsTest, AQuestionOpenKeepsEveryOtherCheckAway)
{
    class Reentering : public ModalQuestions
    {
    public:
        explicit Reentering(TForm1& form) : m_form(form) {}
        MessageAnswer messageBox(QWidget*, const std::string&, const std::string& text, MessageButtons,
                                 MessageIcon) override
        {
            texts.push_back(text);
            ++depth;
            deepest = std::max(deepest, depth);
            m_form.CheckOutsideChanges();
            --depth;
            return MessageAnswer::No;
        }
        std::optional<std::string> inputBox(const std::string&, const std::string&,
                                            const std::string&) override
        {
            return std::nullopt;
        }
        std::optional<std::string> fileDialog(const FileDialogOptions&) override { return std::nullopt; }
        int choiceBox(const std::string&, const std::string&,
                      const std::vector<std::string>& buttons) override
        {
            return static_cast<int>(buttons.size()) - 1;
        }
        std::vector<std::string> texts;
        int depth = 0;
        int deepest = 0;

    private:
        TForm1& m_form;
    };

    addHere("Home", "http://mine");
    writeOnDisk(path, collectionBytes({{"Work", {{"http://a", "A"}}}, {"Home", {{"http://x", ""}}}}));
    WriteFile(programFile("links.sync-conflict-20261217-093012-AAAAAAA.plv"), collectionBytes(kBase));
    Reentering reentering(*form);
    ModalQuestions* scripted = setModalQuestions(&reentering);
    form->CheckOutsideChanges();
    setModalQuestions(scripted);
    EXPECT_EQ(reentering.deepest, 1);
    ASSERT_EQ(reentering.texts.size(), 2u);
    EXPECT_EQ(reentering.texts[0].rfind("ChangedOnDiskUnsaved (en)", 0), 0u);
    EXPECT_EQ(reentering.texts[1].rfind("copy ", 0), 0u);
}

// At start the recovery offer may be open when the collection has been read: the copies are
// offered once it is closed.
TEST_F(MergeCommandsTest, ACopyFoundWhileAnotherBoxIsOpenIsOfferedOnceItCloses)
{
    WriteFile(programFile("links.sync-conflict-20261217-093012-AAAAAAA.plv"),
              collectionBytes({{"Work", {{"http://copy", ""}}}}));
    QDialog other;
    other.setModal(true);
    other.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &other);
    form->CheckOutsideChanges();
    EXPECT_TRUE(questions.asked.empty());

    other.close();
    questions.answerMessage(MessageAnswer::No);
    QEventLoop wait;
    QTimer::singleShot(1500, &wait, &QEventLoop::quit);
    wait.exec();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].text.rfind("copy links.sync-conflict-20261217-093012-AAAAAAA.plv", 0), 0u);
}

// The desktop session ends while the copy's question is open: that is no answer.
TEST_F(MergeCommandsTest, ACopyQuestionClosedByTheSessionsEndIsAskedAgainAtTheNextStart)
{
    class SessionEnds : public ModalQuestions
    {
    public:
        explicit SessionEnds(TForm1& form) : m_form(form) {}
        MessageAnswer messageBox(QWidget*, const std::string&, const std::string&, MessageButtons,
                                 MessageIcon) override
        {
            ++asked;
            m_form.SessionEndQuery();
            return MessageAnswer::No;
        }
        std::optional<std::string> inputBox(const std::string&, const std::string&,
                                            const std::string&) override
        {
            return std::nullopt;
        }
        std::optional<std::string> fileDialog(const FileDialogOptions&) override { return std::nullopt; }
        int choiceBox(const std::string&, const std::string&, const std::vector<std::string>&) override
        {
            return 0;
        }
        int asked = 0;

    private:
        TForm1& m_form;
    };

    const std::string copy = programFile("links.sync-conflict-20261217-093012-AAAAAAA.plv");
    WriteFile(copy, collectionBytes({{"Work", {{"http://copy", ""}}}}));
    {
        SessionEnds ending(*form);
        ModalQuestions* scripted = setModalQuestions(&ending);
        form->CheckConflictCopies();
        setModalQuestions(scripted);
        ASSERT_EQ(ending.asked, 1);
    }
    form.reset();
    form = createMainForm();
    CurrentFile = "links.plv";
    form->file_openClick(nullptr);
    questions.answerMessage(MessageAnswer::No);
    QCoreApplication::processEvents();
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(copy));
}

// However many conflicts there are, the summary fits on the screen and its list scrolls.
TEST_F(MergeCommandsTest, TheSummaryOfALongListStaysOnTheScreen)
{
    ReportTable table{{"Category", "Link", "What"}, {}};
    for (int i = 0; i < 2000; ++i)
        table.rows.push_back({"Work\\Sub", "http://example.org/" + std::to_string(i), "both descriptions"});
    QtModalQuestions qt;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        EXPECT_LE(box->frameGeometry().width(), screen.width());
        auto* list = box->findChild<QTreeWidget*>(QStringLiteral("reportList"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->topLevelItemCount(), 2000);
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
        looked = true;
        static_cast<QDialog*>(box)->accept();
    });
    qt.reportBox("Merge", "summary", table);
    EXPECT_TRUE(looked);
}

// A summary without conflicts is as tall as its text: no empty band above or below it.
TEST_F(MergeCommandsTest, TheSummaryWithoutConflictsIsAsTallAsItsText)
{
    QtModalQuestions qt;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* text = box->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        EXPECT_LE(text->height(), text->heightForWidth(text->width()) + 2);
        EXPECT_LE(text->geometry().top(), box->layout()->contentsMargins().top() + 2);
        looked = true;
        static_cast<QDialog*>(box)->accept();
    });
    qt.reportBox("Merge",
                 "Merged with links.sync-conflict-20261217-160000-DDDDDDD.plv: 0 added, 1 deleted, 0 moved, "
                 "0 changed, 0 conflicts.",
                 ReportTable{});
    EXPECT_TRUE(looked);
}

// The versions loaded and saved, and the copies declined, outlast the program.
TEST_F(MergeCommandsTest, AfterARestartTheKeptVersionsAreTheBaseAndADeclinedCopyStaysDeclined)
{
    Document().Execute(std::make_unique<DeleteLinkCommand>(category("Work"), 0));
    form->file_saveClick();
    const std::string lostSave = ReadFile(path);
    // While the program is not running, another computer's version wins; this computer's save
    // becomes a conflict copy, and another computer leaves one more.
    writeOnDisk(path, collectionBytes({
                          {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}}},
                          {"Home", {{"http://home", "H"}, {"http://home2", "H2"}, {"http://theirs", ""}}},
                      }));
    const std::string copy = programFile("links.sync-conflict-20261217-093012-MINEMIN.plv");
    WriteFile(copy, lostSave);
    const std::string other = programFile("links (conflicted copy 2026-12-17 101010).plv");
    WriteFile(other, collectionBytes(kBase));
    questions.answerMessage(MessageAnswer::No).answerMessage(MessageAnswer::No);
    form->CheckConflictCopies();
    ASSERT_EQ(questions.asked.size(), 2u);

    form.reset();
    form = createMainForm();
    CurrentFile = "links.plv";
    form->file_openClick(nullptr);
    QCoreApplication::processEvents();
    // Declined copies are not offered again, even after a restart.
    questions.asked.clear();
    form->CheckConflictCopies();
    EXPECT_TRUE(questions.asked.empty());

    // The sync service writes this computer's lost save once more under another name.
    std::filesystem::remove(copy);
    const std::string again = programFile("links.sync-conflict-20261217-093013-MINEMIN.plv");
    WriteFile(again, lostSave);
    questions.answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Ok);
    form->CheckConflictCopies();
    ASSERT_EQ(questions.asked.size(), 2u);
    // Merged against the version loaded before that save, kept from the earlier run: the link
    // deleted here stays deleted, what the other computer added is kept.
    EXPECT_EQ(links("Work"), (std::vector<std::string>{"http://b|B", "http://c|C"}));
    EXPECT_EQ(links("Home").back(), "http://theirs|");
}

// Three computers share the collection in a synced folder. This one loaded a version that
// another computer grew from the first (a link added to Work), then a third computer's version
// arrives, grown from the first without that link. The version log beside the collection tells
// that the first is the version both grew from: the link added to Work is not taken as deleted
// there, as it would be against the version loaded here. Saving records the merge's version as
// grown from both.
TEST_F(MergeCommandsTest, TheVersionLogGivesTheVersionBothSidesGrewFromWhereverTheyWereSaved)
{
    WriteFile(std::filesystem::path(path).parent_path() / ".stfolder", "");
    const std::string start = collectionBytes(kBase);
    const std::string second = collectionBytes({
        {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}, {"http://b1", ""}}},
        {"Home", {{"http://home", "H"}, {"http://home2", "H2"}}},
    });
    const std::string third = collectionBytes({
        {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}}},
        {"Home", {{"http://home", "H"}, {"http://home2", "H2"}, {"http://c1", ""}}},
    });
    const VersionKey first{VersionHash(start), 1}, b{VersionHash(second), 2}, c{VersionHash(third), 2};
    const VersionLog log(path, "pcB");
    std::filesystem::create_directories(log.Folder());
    WriteFile(log.Folder() + "/pcB.log",
              VersionAncestry::Line(first, {}) + VersionAncestry::Line(b, {first}));
    WriteFile(log.Folder() + "/pcC.log", VersionAncestry::Line(c, {first}));

    writeOnDisk(path, second);
    form->CheckOutsideChanges(); // nothing unsaved here: loaded quietly
    ASSERT_TRUE(questions.asked.empty());
    addHere("Home", "http://mine");
    writeOnDisk(path, third);
    questions.answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Ok);
    form->CheckOutsideChanges();
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(last().text.rfind("links.plv: +1 -0", 0), 0u) << last().text;
    EXPECT_EQ(links("Work"),
              (std::vector<std::string>{"http://a|A", "http://b|B", "http://c|C", "http://b1|"}));
    EXPECT_EQ(links("Home"),
              (std::vector<std::string>{"http://home|H", "http://home2|H2", "http://mine|", "http://c1|"}));

    form->file_saveClick();
    const VersionKey saved{VersionHash(ReadFile(path)), 3};
    const std::string own = ReadFile(log.Folder() + "/" + ThisComputer() + ".log");
    EXPECT_TRUE(own == VersionAncestry::Line(saved, {b, c}) || own == VersionAncestry::Line(saved, {c, b}))
        << own;
}

// The version both sides grew from was saved on another computer and never seen here: its file,
// kept beside the log, is the base. The link added there and deleted on the third computer
// stays deleted; against the version loaded here it would come back as added.
TEST_F(MergeCommandsTest, AVersionNeverSeenHereIsTheBaseFromTheFileItsComputerKeeps)
{
    WriteFile(std::filesystem::path(path).parent_path() / ".stfolder", "");
    const std::string start = collectionBytes(kBase);
    const std::string middle = collectionBytes({
        {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}}},
        {"Home", {{"http://home", "H"}, {"http://home2", "H2"}, {"http://x", ""}}},
    });
    const std::string second = collectionBytes({
        {"Work", {{"http://a", "A"}, {"http://b", "B"}, {"http://c", "C"}, {"http://b1", ""}}},
        {"Home", {{"http://home", "H"}, {"http://home2", "H2"}, {"http://x", ""}}},
    });
    const std::string third = collectionBytes(kBase);
    const VersionKey first{VersionHash(start), 1}, m{VersionHash(middle), 2}, b{VersionHash(second), 3},
        c{VersionHash(third), 3};
    const VersionLog log(path, "pcB");
    std::filesystem::create_directories(log.Folder());
    WriteFile(log.Folder() + "/pcB.log", VersionAncestry::Line(first, {}) +
                                             VersionAncestry::Line(m, {first}) +
                                             VersionAncestry::Line(b, {m}));
    WriteFile(log.Folder() + "/pcB-" + HexName(m.hash) + ".plv", middle);
    WriteFile(log.Folder() + "/pcC.log", VersionAncestry::Line(c, {m}));

    writeOnDisk(path, second);
    form->CheckOutsideChanges();
    addHere("Home", "http://mine");
    writeOnDisk(path, third);
    questions.answerMessage(MessageAnswer::Yes).answerMessage(MessageAnswer::Ok);
    form->CheckOutsideChanges();
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(links("Home"), (std::vector<std::string>{"http://home|H", "http://home2|H2", "http://mine|"}));
    EXPECT_EQ(links("Work"),
              (std::vector<std::string>{"http://a|A", "http://b|B", "http://c|C", "http://b1|"}));

    // Saving keeps this computer's own file of the version it wrote.
    form->file_saveClick();
    EXPECT_EQ(
        ReadFile(log.Folder() + "/" + ThisComputer() + "-" + HexName(VersionHash(ReadFile(path))) + ".plv"),
        ReadFile(path));
}
