// The link panel: filing a new link, and changing or moving a link.
#include "DialogFixture.h"

namespace {

// Fixture with two root categories: Web, holding four links each described as "about " plus its
// address, and an empty Mail. Web is selected.
class LinkPanel : public DialogFixture
{
protected:
    void SetUp() override
    {
        createWindows();
        web = items().AddChild(nullptr, "Web");
        mail = items().AddChild(nullptr, "Mail");
        for (const char* address : {"http://one/", "http://two/", "http://three/", "http://four/"}) {
            web->LinkAddresses().Add(address);
            web->LinkDescriptions().Add(std::string("about ") + address);
        }
        form->TreeView->SetSelected(web);
    }

    // Opens the add panel, types the fields, chooses entry `category` and applies.
    void addLink(const std::string& address, const std::string& description, int category = -2)
    {
        whileOpen([&] { form->a_link_addExecute(); },
                  [&] {
                      dialog->SetAddress(address);
                      dialog->SetDescription(description);
                      // The default -2 leaves the category the dialog chose on opening; -1 cannot
                      // serve as the default because it is a valid index meaning no entry is
                      // chosen.
                      if (category != -2)
                          dialog->cbCategory->setCurrentIndex(category);
                      dialog->bApply->click();
                  },
                  true);
    }

    void modifyLink(int row, const std::string& address, const std::string& description, int category)
    {
        // TreeViewClick fills the link list from the selected category, so `row` indexes that
        // category's links.
        form->TreeViewClick(form->TreeView);
        form->ListView->SetItemIndex(row);
        whileOpen([&] { form->a_link_modExecute(); },
                  [&] {
                      dialog->SetAddress(address);
                      dialog->SetDescription(description);
                      dialog->cbCategory->setCurrentIndex(category);
                      dialog->bApply->click();
                  },
                  true);
    }

    // Each link of a node as "address|description", in order.
    static std::vector<std::string> links(const TTovTreeNode* node) { return LinkLines(node, "|"); }

    TTovTreeNode* web = nullptr;
    TTovTreeNode* mail = nullptr;
};

} // namespace

TEST_F(LinkPanel, AddFilesAtTheEndOfTheChosenCategoryAndSelectsIt)
{
    addLink("Example.org/Page", "two\r\nlines", mail->AbsoluteIndex());
    EXPECT_EQ(links(mail), (std::vector<std::string>{"http://Example.org/Page|two\r\nlines"}));
    EXPECT_EQ(form->TreeView->Selected(), mail);
    // Mail becomes selected, and the list now shows its one link, whose sub item is the
    // description.
    ASSERT_EQ(form->ListView->Count(), 1) << "the link list shows the receiving category";
    EXPECT_EQ(form->ListView->SubItem(0), "two\r\nlines");
    EXPECT_TRUE(Modified);
    EXPECT_EQ(text(dialog->eAddress->text()), "http://Example.org/Page") << "the field keeps what was filed";

    // An exact duplicate of a link in Mail is added as a second entry, and Web keeps its four.
    addLink("http://Example.org/Page", "", mail->AbsoluteIndex());
    EXPECT_EQ(mail->LinkAddresses().Count(), 2) << "a duplicate is added again";
    EXPECT_EQ(web->LinkAddresses().Count(), 4);
}

TEST_F(LinkPanel, AddWithAnEmptyAddressFilesNothing)
{
    addLink("", "lost");
    EXPECT_EQ(web->LinkAddresses().Count(), 4);
    EXPECT_EQ(mail->LinkAddresses().Count(), 0);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(text(dialog->eAddress->text()), "http://");
}

TEST_F(LinkPanel, AddWithoutACategoryKeepsTheLinkInTheOpenDialog)
{
    form->TreeView->SetSelected(nullptr);
    // The missing-category message is answered with Ok in advance.
    questions.answerMessage(MessageAnswer::Ok);
    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  EXPECT_EQ(dialog->cbCategory->currentIndex(), -1);
                  dialog->SetAddress("example.org");
                  dialog->bApply->click();
                  EXPECT_TRUE(dialog->isVisible());
                  EXPECT_EQ(dialog->Address(), "http://example.org");
                  dialog->cbCategory->setCurrentIndex(mail->AbsoluteIndex());
                  dialog->bApply->click();
              },
              true);
    // The message was shown once, for the first Apply only.
    EXPECT_EQ(questions.messages(), (std::vector<std::string>{"CategoryRequired (en)"}));
    EXPECT_EQ(links(mail), (std::vector<std::string>{"http://example.org|"}));
    EXPECT_EQ(form->TreeView->Selected(), mail);
}

TEST_F(LinkPanel, AddOnAnEmptyCollectionFilesUnderANewCategory)
{
    items().Clear();
    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  // On an empty collection the list offers one entry, the text for a first
                  // category, already chosen. Applying makes that category with no icon (index
                  // -1), files the link in it and selects it, with no question asked.
                  ASSERT_EQ(dialog->cbCategory->count(), 1);
                  EXPECT_EQ(dialog->cbCategory->currentIndex(), 0);
                  EXPECT_EQ(text(dialog->cbCategory->currentText()), "FirstCategory (en)");
                  dialog->SetAddress("https://example.org/");
                  dialog->SetDescription("first");
                  dialog->bApply->click();
              },
              true);
    EXPECT_TRUE(questions.messages().empty());
    ASSERT_EQ(items().Count(), 1);
    TTovTreeNode* made = items().GetFirstNode();
    EXPECT_EQ(made->Text(), "FirstCategory (en)");
    EXPECT_EQ(made->ImageIndex(), -1);
    EXPECT_EQ(links(made), (std::vector<std::string>{"https://example.org/|first"}));
    EXPECT_EQ(form->TreeView->Selected(), made);
    EXPECT_EQ(form->ListView->Count(), 1);
    EXPECT_TRUE(Modified);

    // The next link goes into the category now there, as chosen.
    addLink("http://second.org/", "");
    EXPECT_EQ(items().Count(), 1);
    EXPECT_EQ(made->LinkAddresses().Count(), 2);
}

TEST_F(LinkPanel, AddOnAnEmptyCollectionWithAnEmptyAddressMakesNoCategory)
{
    items().Clear();
    // An empty address on an empty collection makes no category and leaves Modified off.
    addLink("", "");
    EXPECT_EQ(items().Count(), 0);
    EXPECT_FALSE(Modified);
}

TEST_F(LinkPanel, FocusWaitsInTheFieldStillToFill)
{
    // Focus goes to the address when it is empty and to the description once an address is there;
    // modifying a filled link starts in the description.
    dialog->SetAddress("");
    whileOpen([&] { form->a_link_addExecute(); },
              [&] { EXPECT_EQ(dialog->focusWidget(), dialog->eAddress) << "nothing to describe yet"; });
    dialog->SetAddress("http://copied.org/");
    whileOpen([&] { form->a_link_addExecute(); },
              [&] { EXPECT_EQ(dialog->focusWidget(), dialog->eDesc) << "the address is there"; });
    form->TreeViewClick(form->TreeView);
    form->ListView->SetItemIndex(1);
    whileOpen([&] { form->a_link_modExecute(); }, [&] { EXPECT_EQ(dialog->focusWidget(), dialog->eDesc); });
}

TEST_F(LinkPanel, WhileHiddenInTheTrayTheAddressFieldKeepsTheCopiedAddress)
{
    // The fields are filled before opening, while the main window is not shown.
    dialog->SetAddress("http://copied.org/");
    dialog->SetDescription("old");
    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  // Opened while the main window is not shown, the add panel keeps the address
                  // already in the field but clears the description.
                  EXPECT_EQ(dialog->Address(), "http://copied.org/");
                  EXPECT_TRUE(dialog->eDesc->toPlainText().isEmpty());
              });
    // Once the main window is shown, the add panel opens with an empty address field.
    form->show();
    whileOpen([&] { form->a_link_addExecute(); }, [&] { EXPECT_TRUE(dialog->eAddress->text().isEmpty()); });
}

TEST_F(LinkPanel, ModifyInPlaceKeepsThePosition)
{
    // Changing a link within its own category keeps it at row 2 among the four.
    modifyLink(2, "http://three/", "new words", web->AbsoluteIndex());
    EXPECT_EQ(links(web),
              (std::vector<std::string>{"http://one/|about http://one/", "http://two/|about http://two/",
                                        "http://three/|new words", "http://four/|about http://four/"}));
    EXPECT_TRUE(Modified);
    EXPECT_EQ(form->TreeView->Selected(), web);
}

TEST_F(LinkPanel, ModifyIntoAnotherCategoryMovesTheLinkToItsEnd)
{
    mail->LinkAddresses().Add("mailto:a@b");
    mail->LinkDescriptions().Add("");
    modifyLink(1, "Two.org", "moved", mail->AbsoluteIndex());
    EXPECT_EQ(links(web),
              (std::vector<std::string>{"http://one/|about http://one/", "http://three/|about http://three/",
                                        "http://four/|about http://four/"}));
    EXPECT_EQ(links(mail), (std::vector<std::string>{"mailto:a@b|", "http://Two.org|moved"}));
    EXPECT_EQ(form->TreeView->Selected(), mail);
    EXPECT_EQ(form->ListView->Count(), 2);
}

TEST_F(LinkPanel, ModifyWithAnEmptyAddressChangesNothingButMarksModified)
{
    // With an empty address nothing is moved or removed, yet Modified is set.
    modifyLink(0, "", "", mail->AbsoluteIndex());
    EXPECT_EQ(web->LinkAddresses().Count(), 4);
    EXPECT_EQ(mail->LinkAddresses().Count(), 0);
    EXPECT_TRUE(Modified);
}

// An address that is the same link as one filed elsewhere is named under the field, where it
// is filed; nothing stops filing it again.
TEST_F(LinkPanel, TheSameLinkFiledElsewhereIsNamedUnderTheAddress)
{
    Entries entries = languageEntries("en");
    // Replaces the SameLinkFiled text, so the shown note carries the category path in place of
    // "%s".
    for (auto& [key, value] : entries)
        if (key == "SameLinkFiled")
            value = "Already in %s:";
    writeLanguage("Same.lng", entries);
    form->ApplyLanguage(programFile("Same.lng"));
    // Projects is a child of Web, so its path reads "Web\Projects".
    TTovTreeNode* projects = items().AddChild(web, "Projects");
    projects->LinkAddresses().Add("https://docs.example/guide/?id=7");
    projects->LinkDescriptions().Add("");

    whileOpen([&] { form->a_link_addExecute(); },
              [&] {
                  EXPECT_TRUE(dialog->stSameLink->isHidden());
                  dialog->SetAddress("HTTPS://Docs.Example:443/guide?id=7&utm_source=feed");
                  EXPECT_FALSE(dialog->stSameLink->isHidden());
                  EXPECT_EQ(text(dialog->stSameLink->text()),
                            "Already in Web\\Projects: https://docs.example/guide/?id=7");
                  // A different id is another link, so the note hides again.
                  dialog->SetAddress("https://docs.example/guide?id=8");
                  EXPECT_TRUE(dialog->stSameLink->isHidden());
                  dialog->SetAddress("two/");
                  EXPECT_EQ(text(dialog->stSameLink->text()), "Already in Web: http://two/");
                  dialog->cbCategory->setCurrentIndex(mail->AbsoluteIndex());
                  // The note only informs; applying files the link into Mail anyway.
                  dialog->bApply->click();
              },
              true);
    EXPECT_EQ(links(mail), (std::vector<std::string>{"http://two/|"})) << "filed all the same";

    // Changing a link: the link itself is not another place of it.
    form->TreeView->SetSelected(web);
    form->TreeViewClick(form->TreeView);
    form->ListView->SetItemIndex(0);
    whileOpen([&] { form->a_link_modExecute(); },
              [&] {
                  EXPECT_TRUE(dialog->stSameLink->isHidden())
                      << "http://one/ is filed only where it is changed";
                  dialog->SetAddress("http://two");
                  EXPECT_EQ(text(dialog->stSameLink->text()), "Already in Web: http://two/");
                  // Cancel closes the modify panel without changing the link.
                  dialog->bCancel->click();
              },
              true);
}
