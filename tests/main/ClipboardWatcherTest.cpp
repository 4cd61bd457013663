#include "dialog/DialogFixture.h"
#include "platform/Errors.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTimer>

using testing_support::UserText;

namespace {

class ClipboardWatcherTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        createWindows();
        TTovTreeNode* stored = items().AddChild(nullptr, "Stored");
        stored->LinkAddresses().Add("http://Stored.example/");
        stored->LinkDescriptions().Add("");
        form->FileMasks = {"*.html", "*.htm", "*.asp", "*.php3"};
    }

    std::optional<std::string> offer(const std::string& copied, bool hasText = true)
    {
        return form->CopiedTextToOffer(toQString(copied), hasText);
    }

    static void copy(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    }
};

// Another window in the viewer chain, which hands every message on.
class OtherViewer : public platform::ClipboardViewer
{
public:
    platform::ClipboardMessageResult WMDrawClipboard() override
    {
        ++changes;
        return platform::SendDrawClipboard(next);
    }
    platform::ClipboardMessageResult WMChangeCBChain(ClipboardViewer* removed,
                                                     ClipboardViewer* following) override
    {
        if (removed == next) {
            next = following;
            return 0;
        }
        return platform::SendChangeCBChain(next, removed, following);
    }
    ClipboardViewer* next = nullptr;
    int changes = 0;
};

struct Decision
{
    const char* copied;
    bool offered;
    const char* offeredAs = nullptr; // when not the copied text itself
};

} // namespace

TEST_F(ClipboardWatcherTest, DecidesOnCopiedTextsWhileHidden)
{
    const Decision decisions[] = {
        {"http://a.b/", true},
        {"http://a.b/c.html?x=1#top", true},
        {"HTTP://A.B/C.HTML", true}, // lower-cased before the tests: a document
        {"http://a.b/c.jpg", false},
        {"ftp://a.b/pub/", true},
        {"mailto:x@y.z", true},
        {"x@y.z", false},
        {"http://STORED.example/", false},
        {" http://a.b/", false},
        {"c:\\docs\\page.html", false},
        {"", false},
        {"https://a.b/", true},
        {"https://a.b", true},
        {"HTTPS://A.B/C.HTML?X=1", true},
        {"https://a.b/c.jpg", false},
        {"ssh://a.b/", false},
        {"news:comp.lang", false},
        {"/home/anna/notes.html", true},
        {"/home/anna/photo.jpg", false},
        {"file:///home/anna/b.html", true},
        {"http://stored.example/\n", false},
        {"http://Stored.example/ \r\n", false},
        {"https://new.example/page\n", true, "https://new.example/page"},
        {" https://a.b/", false},
        {"\n", false},
    };
    for (const Decision& d : decisions) {
        const std::optional<std::string> offered = offer(d.copied);
        EXPECT_EQ(offered.has_value(), d.offered) << d.copied;
        if (offered) {
            EXPECT_EQ(*offered, d.offeredAs ? d.offeredAs : d.copied) << "the address is offered as copied";
        }
    }
    EXPECT_FALSE(offer("http://a.b/", false)) << "no text on the clipboard";
}

// A copy of a filed link in another spelling is no new link; a different link close to it is.
TEST_F(ClipboardWatcherTest, TheSameLinkInAnotherSpellingIsNotOffered)
{
    TTovTreeNode* docs = items().AddChild(nullptr, "Docs");
    docs->LinkAddresses().Add("https://docs.example/guide/?id=7&lang=en");
    docs->LinkDescriptions().Add("");
    const Decision decisions[] = {
        {"http://stored.example", false},
        {"HTTP://STORED.EXAMPLE:80/?utm_source=feed&utm_medium=rss", false},
        {"https://Docs.Example:443/guide?lang=en&id=7&fbclid=abc", false},
        {"https://docs.example/guide?id=7&lang=en\n", false},
        {"https://docs.example/guide?id=8&lang=en", true},
        {"http://docs.example/guide?id=7&lang=en", true},
        {"https://docs.example/guide?id=7&lang=en#part", true},
        {"https://docs.example/guide/more?id=7&lang=en", true},
    };
    for (const Decision& d : decisions)
        EXPECT_EQ(offer(d.copied).has_value(), d.offered) << d.copied;
}

// The watcher's duplicate test follows every edit of the collection without reading all of
// it again; only a collection emptied as a whole is read again on the next copy.
TEST_F(ClipboardWatcherTest, FollowsEditsWithoutReadingTheWholeCollectionAgain)
{
    EXPECT_TRUE(offer("http://new.example/"));
    TTovTreeNode* other = items().AddChild(nullptr, "Other");
    other->LinkAddresses().Add("http://NEW.example/");
    other->LinkDescriptions().Add("");
    EXPECT_FALSE(offer("http://new.example/"));
    items().GetFirstNode()->LinkAddresses().Put(0, "http://renamed.example/");
    EXPECT_TRUE(offer("http://stored.example/"));
    EXPECT_FALSE(offer("http://Renamed.example/"));
    items().Delete(other);
    EXPECT_TRUE(offer("http://new.example/"));
    EXPECT_EQ(form->AddressIndex().Rebuilds(), 1u);

    items().Clear();
    EXPECT_TRUE(offer("http://renamed.example/"));
    EXPECT_EQ(form->AddressIndex().Rebuilds(), 2u);
}

TEST_F(ClipboardWatcherTest, SwitchesAndTheVisibleWindowOfferNothing)
{
    form->show();
    EXPECT_FALSE(offer("http://a.b/")) << "the window is on screen";
    form->hide();
    dialog->cbControls->setChecked(false);
    EXPECT_FALSE(offer("http://a.b/"));
    dialog->cbControls->setChecked(true);
    dialog->cbCHTTP->setChecked(false);
    EXPECT_FALSE(offer("http://a.b/"));
    EXPECT_FALSE(offer("https://a.b/")) << "the web box covers both";
    EXPECT_TRUE(offer("ftp://a.b/"));
    dialog->cbCFTP->setChecked(false);
    dialog->cbCMail->setChecked(false);
    dialog->cbCFiles->setChecked(false);
    for (const char* copied : {"ftp://a.b/", "mailto:x@y.z", "http://a.b/c.html"})
        EXPECT_FALSE(offer(copied)) << copied;
}

TEST_F(ClipboardWatcherTest, WithoutMasksNoDocumentIsOffered)
{
    form->FileMasks.clear();
    EXPECT_FALSE(offer("http://a.b/c.html"));
    EXPECT_TRUE(offer("http://a.b/"));
    form->FileMasks = {"", "*.HTML", ""};
    EXPECT_TRUE(offer("http://a.b/c.html")) << "masks match without regard to case";
}

TEST_F(ClipboardWatcherTest, HostileTextsAreHandledWithoutFreezing)
{
    const std::string huge = "http://a.b/" + std::string(50 * 1024 * 1024, 'x');
    EXPECT_FALSE(offer(huge));
    const std::string justOverLimit = "http://a.b/" + std::string(TForm1::kLongestCopiedLink, 'x');
    EXPECT_FALSE(offer(justOverLimit));
    const std::string withZero("http://a.b/\0rest", 16);
    EXPECT_EQ(form->CopiedTextToOffer(QString::fromUtf8(withZero.data(), 16), true), "http://a.b/");
    EXPECT_TRUE(offer(UserText("http://пример.рф/")));
    EXPECT_FALSE(offer("\xff\xfe http://a.b/")) << "bytes of no text";
}

TEST_F(ClipboardWatcherTest, UnreadableMaskIsReportedAndNothingOffered)
{
    form->FileMasks = {"*.html", "[abc"};
    EXPECT_THROW(offer("http://a.b/c.html"), EMaskError);
    questions.answerMessage(MessageAnswer::Ok);
    copy(QStringLiteral("http://a.b/c.html"));
    ASSERT_EQ(questions.messages().size(), 1u);
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::Error);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ClipboardWatcherTest, ACopiedLinkOpensTheLinkPanelWithTheAddressOnce)
{
    bool opened = false;
    whileOpen([] { copy(QStringLiteral("http://New.Site/Page?q=1")); },
              [&] {
                  opened = true;
                  EXPECT_TRUE(dialog->PanelLink->isVisible());
                  EXPECT_EQ(text(dialog->eAddress->text()), "http://New.Site/Page?q=1");
                  EXPECT_TRUE(dialog->eDesc->toPlainText().isEmpty());
                  // A further copy while the offer is open changes nothing.
                  copy(QStringLiteral("http://other.site/"));
                  EXPECT_EQ(text(dialog->eAddress->text()), "http://New.Site/Page?q=1");
              });
    EXPECT_TRUE(opened);

    // An address the collection holds is not offered: no dialog, nothing asked.
    copy(QStringLiteral("http://stored.EXAMPLE/"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ClipboardWatcherTest, ACopyMarkedSecretByAPasswordManagerIsNeverOffered)
{
    bool offered = false;
    QTimer::singleShot(0, dialog.get(), [&] {
        offered = dialog->isVisible();
        if (offered)
            dialog->bCancelClick();
    });
    auto* data = new QMimeData;
    data->setText(QStringLiteral("http://bank.example/login"));
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    QCoreApplication::processEvents();
    EXPECT_FALSE(offered);
    EXPECT_FALSE(dialog->isVisible());

    // The same link copied without the mark is offered.
    whileOpen([] { copy(QStringLiteral("http://bank.example/login")); },
              [&] { EXPECT_EQ(text(dialog->eAddress->text()), "http://bank.example/login"); });
}

TEST_F(ClipboardWatcherTest, MinimisedWithoutATrayTheOfferShowsTheCopiedAddress)
{
    form->showMinimized();
    ASSERT_TRUE(form->isVisible() && form->isMinimized());
    dialog->SetAddress("http://earlier.example/");
    bool opened = false;
    whileOpen([] { copy(QStringLiteral("https://copied.example/page\n")); },
              [&] {
                  opened = true;
                  EXPECT_EQ(text(dialog->eAddress->text()), "https://copied.example/page");
                  EXPECT_EQ(dialog->focusWidget(), dialog->eDesc);
              });
    EXPECT_TRUE(opened);
}

TEST_F(ClipboardWatcherTest, ACopyIntoAnEmptyCollectionIsFiledUnderANewCategory)
{
    items().Clear();
    whileOpen([] { copy(QStringLiteral("https://first.example/")); },
              [&] {
                  EXPECT_EQ(text(dialog->cbCategory->currentText()), "FirstCategory (en)");
                  QTest::keyClick(dialog->eDesc, Qt::Key_Return, Qt::ControlModifier);
              },
              true);
    ASSERT_EQ(items().Count(), 1);
    EXPECT_EQ(items().GetFirstNode()->LinkAddresses()[0], "https://first.example/");
}

TEST_F(ClipboardWatcherTest, NotificationsTravelTheChainAndSurviveAViewerLeaving)
{
    OtherViewer first;
    OtherViewer second;
    first.next = platform::SetClipboardViewer(&first);
    EXPECT_EQ(first.next, form.get());
    second.next = platform::SetClipboardViewer(&second);
    dialog->cbControls->setChecked(false);

    platform::ClipboardChanged();
    EXPECT_EQ(first.changes, 2) << "joining notifies at once, then the change";
    EXPECT_EQ(second.changes, 2);

    // The viewer right after the head leaves: the head takes its follower.
    platform::ChangeClipboardChain(&first, first.next);
    EXPECT_EQ(second.next, form.get());
    platform::ClipboardChanged();
    EXPECT_EQ(first.changes, 2);
    EXPECT_EQ(second.changes, 3);

    // A viewer after the main window leaves: the window takes its follower.
    OtherViewer last;
    platform::ChangeClipboardChain(&second, second.next);
    EXPECT_EQ(platform::ClipboardViewerHead(), form.get());
    EXPECT_EQ(form->NextViewer, nullptr);
}
