/*
 * Tests the link check commands against a local HTTP server. A check of everything or of the
 * selected category shows a progress window while requests run. It then opens a results window
 * whose rows are grouped as dead, moved, fine and not checked. The results window can delete
 * ticked dead links and replace moved addresses after asking, and its rows follow later edits of
 * the collection. SetUp builds one fixed tree of categories and links, and the language entries
 * give the result words and the count formats used in the checks.
 */
#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "main/LinkCheckProgress.h"
#include "main/LinkCheckResults.h"
#include "support/LocalHttpServer.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing_support::LocalHttpServer;

namespace {

// Upper bound for every qWaitFor. The checks normally end much sooner.
constexpr int kWaitMs = 10000;

// Work (ok, missing, moved) > Old (gone, a mail address, silent); Home (moved308, ok), all on
// a test server of 127.0.0.1.
class LinkCheckCommandsTest : public ProgramFixture
{
protected:
    // delayMs is passed on to the server; the cancel test uses 100 so the check is still running
    // when cancelled.
    explicit LinkCheckCommandsTest(int delayMs = 0) : server(1, delayMs) {}

    // The language file is written before createMainForm so the formats with %d and the result
    // words are in force. The 1000 ms timeout is what makes /silent end as "no answer" within a
    // second.
    void SetUp() override
    {
        Entries entries = languageEntries("en");
        entries.emplace_back("LinkCheckProgress", "%d of %d");
        entries.emplace_back("LinkSureToDelete", "Delete %d?");
        entries.emplace_back("LinkDead", "dead");
        entries.emplace_back("LinkMoved", "moved");
        entries.emplace_back("LinkFine", "fine");
        entries.emplace_back("LinkNotChecked", "not checked");
        entries.emplace_back("LinkTimeout", "no answer");
        entries.emplace_back("LinkNoNetwork", "no network");
        entries.emplace_back("LinkDeletedCount", "deleted %d");
        entries.emplace_back("LinkReplacedCount", "replaced %d");
        writeLanguage("EN.LNG", entries);
        form = createMainForm();
        form->LinkCheckOptions.timeoutMs = 1000;
        TTovTreeNodes& items = form->TreeView->Items();
        work = items.AddChild(nullptr, "Work");
        add(work, "/ok", "Fine");
        add(work, "/missing", "Missing");
        add(work, "/moved", "Moved");
        old = items.AddChild(work, "Old");
        add(old, "/gone", "Gone");
        // The mailto link is not a web address; it ends as "not checked", and its detail shows
        // "NotFound".
        old->LinkAddresses().Add("mailto:me@example.org");
        old->LinkDescriptions().Add("Me");
        add(old, "/silent", "Silent");
        home = items.AddChild(nullptr, "Home");
        add(home, "/moved308", "Moved too");
        add(home, "/ok", "Fine too");
    }

    // The form is destroyed here, while the server and the rest of the fixture are still alive.
    void TearDown() override { form.reset(); }

    std::string url(const char* path) const { return server.url(QString::fromLatin1(path)).toStdString(); }

    // Adds the address and its description at the same index, so the two lists keep the same
    // length.
    void add(TTovTreeNode* category, const char* path, const std::string& description)
    {
        category->LinkAddresses().Add(url(path));
        category->LinkDescriptions().Add(description);
    }

    // Polls until the results window exists. On timeout it fails the expectation and returns null,
    // so callers use ASSERT_NE.
    LinkCheckResults* waitForResults()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->LinkCheckResultsWindow() != nullptr; }, kWaitMs));
        return form->LinkCheckResultsWindow();
    }

    // Each row of the results as "category | address | result | detail".
    static std::vector<std::string> rows(const LinkCheckResults* results)
    {
        std::vector<std::string> lines;
        const QTreeWidget* list = results->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            lines.push_back(fromQString(item->text(0) + QStringLiteral(" | ") + item->text(1) +
                                        QStringLiteral(" | ") + item->text(2) + QStringLiteral(" | ") +
                                        item->text(3)));
        }
        return lines;
    }

    LocalHttpServer server;
    std::unique_ptr<TForm1> form;
    TTovTreeNode* work = nullptr;
    TTovTreeNode* old = nullptr;
    TTovTreeNode* home = nullptr;
};

} // namespace

TEST_F(LinkCheckCommandsTest, CheckAllListsDeadAndMovedFirstAndChangesNothing)
{
    // While the progress window is open, ActionUpdate disables the command, so a second check
    // cannot start.
    form->a_links_checkall->trigger();
    ASSERT_NE(form->LinkCheckProgressWindow(), nullptr);
    // One check at a time.
    form->ActionUpdate();
    EXPECT_FALSE(form->a_links_checkall->isEnabled());
    LinkCheckResults* results = waitForResults();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(form->LinkCheckProgressWindow(), nullptr);
    // Dead rows come first (404, 410, then timeout), then moved ones with their target, then fine
    // ones with status 200, then the unchecked one.
    EXPECT_THAT(rows(results), ElementsAre("Work | " + url("/missing") + " | dead | 404",
                                           "Work\\Old | " + url("/gone") + " | dead | 410",
                                           "Work\\Old | " + url("/silent") + " | dead | no answer",
                                           "Work | " + url("/moved") + " | moved | " + url("/ok"),
                                           "Home | " + url("/moved308") + " | moved | " + url("/ok"),
                                           "Work | " + url("/ok") + " | fine | 200",
                                           "Home | " + url("/ok") + " | fine | 200",
                                           "Work\\Old | mailto:me@example.org | not checked | NotFound"));
    EXPECT_EQ(results->list()->topLevelItem(0)->checkState(0), Qt::Checked);
    // Fine rows carry no check state at all (an empty QVariant), not Qt::Unchecked, and checking
    // changed neither Modified nor the links.
    EXPECT_EQ(results->list()->topLevelItem(5)->data(0, Qt::CheckStateRole), QVariant());
    EXPECT_FALSE(Modified);
    EXPECT_EQ(LinkLines(work).size(), 3u);
    form->ActionUpdate();
    EXPECT_TRUE(form->a_links_checkall->isEnabled());
}

TEST_F(LinkCheckCommandsTest, DeletesTickedDeadLinksAndReplacesMovedAddresses)
{
    form->a_links_checkall->trigger();
    LinkCheckResults* results = waitForResults();
    ASSERT_NE(results, nullptr);
    // The silent link is left alone: its server may only have been slow.
    results->list()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);

    questions.answerMessage(MessageAnswer::No);
    // Answering No deletes nothing and leaves the collection unmodified.
    EXPECT_EQ(results->deleteDeadLinks(), 0);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(LinkLines(work).size(), 3u);

    questions.answerMessage(MessageAnswer::Yes);
    EXPECT_EQ(results->deleteDeadLinks(), 2);
    // The question's count comes from the LinkSureToDelete format with the number of ticked rows.
    ASSERT_EQ(questions.messages().back(), "Delete 2?");
    EXPECT_TRUE(Modified);
    EXPECT_THAT(LinkLines(work), ElementsAre(url("/ok") + " Fine", url("/moved") + " Moved"));
    EXPECT_THAT(LinkLines(old), ElementsAre("mailto:me@example.org Me", url("/silent") + " Silent"));
    EXPECT_FALSE(results->deleteButton()->isEnabled());

    Modified = false;
    EXPECT_EQ(results->replaceMovedAddresses(), 2);
    EXPECT_TRUE(Modified);
    EXPECT_THAT(LinkLines(work), ElementsAre(url("/ok") + " Fine", url("/ok") + " Moved"));
    EXPECT_THAT(LinkLines(home), ElementsAre(url("/ok") + " Moved too", url("/ok") + " Fine too"));
    // 8 rows, less 2 deleted and 2 replaced: rows that were acted on leave the list.
    EXPECT_EQ(results->list()->topLevelItemCount(), 8 - 2 - 2);
    EXPECT_FALSE(results->replaceButton()->isEnabled());
}

// The collection changes while the results are open: the rows follow it, and the buttons
// change and count only what is still there.
TEST_F(LinkCheckCommandsTest, ResultsFollowTheCollectionUntilAnotherIsOpened)
{
    form->a_links_checkall->trigger();
    QPointer<LinkCheckResults> results = waitForResults();
    ASSERT_NE(results, nullptr);

    work->SetText("Job");
    // Deleting /gone in the collection removes its row.
    old->DeleteLink(0);                                // /gone, elsewhere in the program
    // Changing moved308's address by hand means it no longer matches its row, so that row goes
    // too.
    home->LinkAddresses().Put(0, url("/ok") + "?new"); // the moved link, changed by hand
    // Until the program next waits for events.
    QEventLoop loop;
    // The rows are refreshed only once the event loop runs, so it runs briefly here.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_THAT(rows(results),
                ElementsAre("Job | " + url("/missing") + " | dead | 404",
                            "Job\\Old | " + url("/silent") + " | dead | no answer",
                            "Job | " + url("/moved") + " | moved | " + url("/ok"),
                            "Job | " + url("/ok") + " | fine | 200", "Home | " + url("/ok") + " | fine | 200",
                            "Job\\Old | mailto:me@example.org | not checked | NotFound"));

    questions.answerMessage(MessageAnswer::Yes);
    // /missing and /silent are deleted; /silent stays ticked in this test.
    EXPECT_EQ(results->deleteDeadLinks(), 2);
    EXPECT_EQ(questions.messages().back(), "Delete 2?");
    EXPECT_EQ(fromQString(results->summaryLabel()->text()), "deleted 2");
    EXPECT_THAT(LinkLines(work), ElementsAre(url("/ok") + " Fine", url("/moved") + " Moved"));
    // Only /moved is replaced, since moved308's row went and its hand-made address stays.
    EXPECT_EQ(results->replaceMovedAddresses(), 1);
    EXPECT_EQ(fromQString(results->summaryLabel()->text()), "replaced 1");
    EXPECT_THAT(LinkLines(work), ElementsAre(url("/ok") + " Fine", url("/ok") + " Moved"));
    EXPECT_THAT(LinkLines(home), ElementsAre(url("/ok") + "?new Moved too", url("/ok") + " Fine too"));

    // A new collection in place of this one: nothing in the window is about it any more.
    questions.answerMessage(MessageAnswer::No).answerInput("other");
    form->file_newClick();
    // QPointer turns null once the results window is deleted.
    EXPECT_TRUE(QTest::qWaitFor([&results] { return results.isNull(); }, kWaitMs));
    EXPECT_EQ(form->LinkCheckResultsWindow(), nullptr);
}

TEST_F(LinkCheckCommandsTest, ChecksTheSelectedCategoryWithItsSubcategories)
{
    form->TreeView->SetSelected(old);
    form->ActionUpdate();
    ASSERT_TRUE(form->a_links_check->isEnabled());
    form->a_links_check->trigger();
    LinkCheckResults* results = waitForResults();
    ASSERT_NE(results, nullptr);
    // Only Old's three links are checked: /ok is never requested and /gone is requested once.
    EXPECT_EQ(results->list()->topLevelItemCount(), 3);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/ok")), 0);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone")), 1);
}

namespace {

class LinkCheckCancelTest : public LinkCheckCommandsTest
{
protected:
    // Answers are delayed by 100 ms so the cancel comes while requests are still pending.
    LinkCheckCancelTest() : LinkCheckCommandsTest(100) {}
};

} // namespace

TEST_F(LinkCheckCancelTest, CancelMidwayChangesNothingAndSendsNoMore)
{
    // 40 more links, alternately /missing and /ok, bring the total to 48.
    for (int i = 0; i < 40; ++i)
        add(home, i % 2 ? "/ok" : "/missing", "More");
    const std::vector<std::string> before = LinkLines(home);
    form->a_links_checkall->trigger();
    LinkCheckProgress* progress = form->LinkCheckProgressWindow();
    ASSERT_NE(progress, nullptr);
    // Waits until at least three checks are done, so the cancel comes midway.
    ASSERT_TRUE(QTest::qWaitFor([progress] { return progress->checker().done() >= 3; }, kWaitMs));
    EXPECT_THAT(fromQString(progress->countLabel()->text()), testing::EndsWith(" of 48"));
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->LinkCheckProgressWindow() == nullptr; }, kWaitMs));
    // Waits 150 ms for answers already in flight before counting requests, then 400 ms more to see
    // the count stay the same.
    QTest::qWait(150);
    const int requests = server.requests();
    QTest::qWait(400);
    EXPECT_EQ(server.requests(), requests);
    // Fewer than 48 requests, no results window and an unmodified collection show the cancel
    // stopped the check and changed nothing.
    EXPECT_LT(requests, 48);
    EXPECT_EQ(form->LinkCheckResultsWindow(), nullptr);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(LinkLines(home), before);
}

// Without a network no host is reached at all: the links are not called dead, nor ticked.
TEST_F(LinkCheckCommandsTest, NoNetworkTicksNothing)
{
    TTovTreeNode* away = form->TreeView->Items().AddChild(nullptr, "Away");
    // Names under .invalid never resolve, so neither host is reached.
    away->LinkAddresses().Add("http://pelvor-one.invalid/");
    away->LinkDescriptions().Add("One");
    away->LinkAddresses().Add("ftp://pelvor-two.invalid/file");
    away->LinkDescriptions().Add("Two");
    form->TreeView->SetSelected(away);
    form->a_links_check->trigger();
    LinkCheckResults* results = waitForResults();
    ASSERT_NE(results, nullptr);
    EXPECT_THAT(rows(results),
                ElementsAre("Away | http://pelvor-one.invalid/ | not checked | no network",
                            "Away | ftp://pelvor-two.invalid/file | not checked | no network"));
    for (int i = 0; i < results->list()->topLevelItemCount(); ++i)
        EXPECT_EQ(results->list()->topLevelItem(i)->data(0, Qt::CheckStateRole), QVariant());
    // With no ticked rows, both the delete and replace buttons stay disabled.
    EXPECT_FALSE(results->deleteButton()->isEnabled());
    EXPECT_FALSE(results->replaceButton()->isEnabled());
}
