// The options panel and the settings it holds: loading, storing, and the autorun entry that
// follows its box at once.
#include "DialogFixture.h"

#include "platform/Registry.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "support/SystemHelpers.h"

using platform::OpenRegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

class OptionsPanel : public DialogFixture
{
protected:
    void SetUp() override { createWindows(); }

    static void putFlag(const std::string& name, unsigned char value)
    {
        const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, SettingsKey, true);
        ASSERT_TRUE(key && key->WriteValue(name, {RegistryType::DWord, std::string{char(value), 0, 0, 0}}));
    }
    static void putText(const std::string& name, const std::string& text)
    {
        const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, SettingsKey, true);
        ASSERT_TRUE(key && key->WriteValue(name, {RegistryType::String, text + '\0'}));
    }
    static std::optional<std::string> autoRunEntry()
    {
        const auto key = OpenRegistryKey(RegistryRoot::LocalMachine, AutoRunKey, false);
        if (!key)
            return std::nullopt;
        const auto value = key->ReadValue(AutoRunValueName);
        if (!value)
            return std::nullopt;
        return value->data.substr(0, value->data.find('\0'));
    }
    static std::string programEntry()
    {
        return '"' + fromQString(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())) + '"';
    }

    void openOptions(const std::function<void()>& work, bool closes = true)
    {
        whileOpen([&] { form->options_settingsClick(form->options_settings); }, work, closes);
    }
};

struct LoadCase
{
    const char* name;
    std::vector<std::pair<std::string, unsigned char>> flags;
    std::vector<std::pair<std::string, std::string>> texts;
    const char* maskBefore;
    const char* maskAfter;
    std::vector<std::string> fileMasks;
    bool files;
};

} // namespace

TEST_F(OptionsPanel, InitialStatesAreTheDefaultSettings)
{
    EXPECT_FALSE(dialog->cbRAuto->isChecked());
    EXPECT_FALSE(dialog->cbRMin->isChecked());
    // Start-up reopens the last collection unless the user unticks this.
    EXPECT_TRUE(dialog->cbROpen->isChecked());
    for (QCheckBox* box :
         {dialog->cbControls, dialog->cbCHTTP, dialog->cbCFTP, dialog->cbCMail, dialog->cbCFiles})
        EXPECT_TRUE(box->isChecked()) << text(box->objectName());
    EXPECT_EQ(text(dialog->Mask->text()), "*.html;*.htm;*.asp;*.php3");
    EXPECT_TRUE(form->FileMasks.empty()) << "the list waits for the first load";
    EXPECT_FALSE(autoRunEntry());
}

TEST_F(OptionsPanel, LoadSettingsTable)
{
    const LoadCase cases[] = {
        {"mask without the files flag",
         {},
         {{"ClipboardHookFilesMask", "*.txt"}},
         "*.a;*.b",
         "*.a;*.b",
         {"*.a", "*.b"},
         true},
        {"files flag without a mask", {{"ClipboardHookFiles", 1}}, {}, "*.a", "", {}, true},
        {"empty mask", {{"ClipboardHookFiles", 0}}, {{"ClipboardHookFilesMask", ""}}, "*.a", "", {}, false},
        {"trailing ;",
         {{"ClipboardHookFiles", 1}},
         {{"ClipboardHookFilesMask", "*.a; *.b ;"}},
         "",
         "*.a; *.b ;",
         {"*.a", " *.b ", ""},
         true},
        {"flag stored as 2",
         {{"ClipboardHookFiles", 2}, {"RunMinimize", 2}},
         {{"ClipboardHookFilesMask", ";;"}},
         "",
         ";;",
         {"", "", ""},
         true},
    };
    for (const LoadCase& test : cases) {
        SCOPED_TRACE(test.name);
        DeleteUserKey(SettingsKey);
        createSettingsKey();
        for (const auto& [name, value] : test.flags)
            putFlag(name, value);
        for (const auto& [name, value] : test.texts)
            putText(name, value);
        dialog->cbCFiles->setChecked(true);
        dialog->Mask->setText(toQString(test.maskBefore));
        dialog->LoadSettings();
        EXPECT_EQ(text(dialog->Mask->text()), test.maskAfter);
        EXPECT_EQ(form->FileMasks, test.fileMasks);
        EXPECT_EQ(dialog->cbCFiles->isChecked(), test.files);
        EXPECT_EQ(dialog->Mask->isEnabled(), test.files) << "the mask follows the files box";
    }
    EXPECT_TRUE(dialog->RunMinimize());
    dialog->SaveSettings();
    EXPECT_EQ(OpenRegistryKey(RegistryRoot::CurrentUser, SettingsKey, false)->ReadValue("RunMinimize")->data,
              std::string("\1\0\0\0", 4));
}

TEST_F(OptionsPanel, CancelRestoresTheStoredSettingsAndApplyStoresThem)
{
    createSettingsKey();
    dialog->SaveSettings();
    dialog->LoadSettings();
    openOptions([&] {
        dialog->cbCHTTP->setChecked(false);
        dialog->Mask->setText(QStringLiteral("*.txt"));
        dialog->bCancel->click();
    });
    EXPECT_TRUE(dialog->cbCHTTP->isChecked());
    EXPECT_EQ(text(dialog->Mask->text()), "*.html;*.htm;*.asp;*.php3");
    EXPECT_EQ(form->FileMasks.size(), 4u);

    CurrentFile = "links.plv";
    openOptions([&] {
        dialog->cbCFiles->setChecked(false);
        EXPECT_FALSE(dialog->Mask->isEnabled());
        dialog->Mask->setText(QStringLiteral("*.txt;*.doc"));
        dialog->cbControls->setChecked(false);
        EXPECT_TRUE(dialog->cbCHTTP->isChecked()) << "the master box leaves the others alone";
        dialog->bApply->click();
    });
    EXPECT_FALSE(ReadUserFlag(SettingsKey, "ClipboardHookFiles"));
    EXPECT_FALSE(ReadUserFlag(SettingsKey, "ClipboardHook"));
    EXPECT_EQ(ReadUserString(SettingsKey, "ClipboardHookFilesMask"), "*.txt;*.doc");
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), "links.plv");
    EXPECT_EQ(form->FileMasks, (std::vector<std::string>{"*.txt", "*.doc"})) << "the list follows at once";
    EXPECT_FALSE(dialog->Mask->isEnabled());
}

TEST_F(OptionsPanel, AutoRunEntryFollowsTheBoxAtOnce)
{
    createSettingsKey();
    putFlag("AutoRun", 0);
    openOptions([&] {
        dialog->cbRAuto->setChecked(true);
        EXPECT_EQ(autoRunEntry(), programEntry()) << "written on the tick";
        dialog->bCancel->click();
    });
    EXPECT_FALSE(dialog->cbRAuto->isChecked());
    EXPECT_FALSE(autoRunEntry()) << "deleted again when Cancel reloads the stored 0";
}

TEST_F(OptionsPanel, LoadingAutoRunRewritesTheEntryOnlyOnAChange)
{
    createSettingsKey();
    putFlag("AutoRun", 0);
    {
        const auto run = OpenRegistryKey(RegistryRoot::LocalMachine, AutoRunKey, true);
        ASSERT_TRUE(run && run->WriteValue(AutoRunValueName,
                                           {RegistryType::String, std::string("\"/old/pelvor\"\0", 14)}));
    }
    dialog->LoadSettings();
    EXPECT_EQ(autoRunEntry(), "\"/old/pelvor\"") << "a stored 0 into an unticked box runs nothing";
    putFlag("AutoRun", 1);
    dialog->LoadSettings();
    EXPECT_EQ(autoRunEntry(), programEntry()) << "a moved program is followed";
}

TEST_F(OptionsPanel, ValueOfTheWrongTypeIsReportedOnceAndTheRestLoads)
{
    createSettingsKey();
    putText("ClipboardHookHTTP", "no");
    putFlag("ClipboardHookFTP", 0);
    questions.answerMessage(MessageAnswer::Ok);
    dialog->LoadSettings();
    ASSERT_EQ(questions.messages(), (std::vector<std::string>{"Invalid data type for 'ClipboardHookHTTP'"}));
    EXPECT_TRUE(dialog->cbCHTTP->isChecked()) << "the box keeps its state";
    EXPECT_FALSE(dialog->cbCFTP->isChecked());
    EXPECT_EQ(form->FileMasks.size(), 4u) << "the file mask list is still built";

    openOptions([&] { dialog->bCancel->click(); });
    EXPECT_EQ(questions.messages().size(), 1u) << "not reported again at every close";
    openOptions([&] { dialog->bApply->click(); });
    EXPECT_TRUE(ReadUserFlag(SettingsKey, "ClipboardHookHTTP")) << "Apply stores a sound value";
}

// A settings file that turns unreadable or write-protected while the options panel is open
// must not trap the user in the modal dialog: every way out closes it, and each failure is
// reported once.
struct TrappedClose
{
    const char* name;
    bool unreadable; // else write-protected
    void (*close)(TForm2&);
    std::vector<std::string> reported;
};

void PrintTo(const TrappedClose& c, std::ostream* out)
{
    *out << c.name;
}

class OptionsPanelTrap : public OptionsPanel, public testing::WithParamInterface<TrappedClose>
{
};

TEST_P(OptionsPanelTrap, EveryCloseCompletes)
{
    const TrappedClose& c = GetParam();
    createSettingsKey();
    dialog->SaveSettings();
    const std::string hive = std::string(std::getenv("PELVOR_REGISTRY")) + "/HKEY_CURRENT_USER.reg";
    const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"x\"=nonsense\n";
    const std::string unreadableReason =
        "Cannot read the registry file " + hive +
        ", line 3: the value's data is neither a quoted text, dword: nor hex:";
    for (std::size_t i = 0; i < c.reported.size(); ++i)
        questions.answerMessage(MessageAnswer::Ok);
    for (int attempt = 0; attempt < 2; ++attempt) {
        openOptions(
            [&] {
                if (c.unreadable)
                    testing_support::WriteFile(hive, damaged);
                else
                    testing_support::MakeReadOnly(hive);
                c.close(*dialog);
            },
            true);
    }
    std::vector<std::string> expected;
    const std::string writeProtectedReason =
        "Failed to set data for 'RunMinimize': " + hive + ": it is write-protected";
    for (const std::string& text : c.reported)
        expected.push_back(text == "unreadable"       ? unreadableReason
                           : text == "writeProtected" ? writeProtectedReason
                                                      : text);
    EXPECT_EQ(questions.messages(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionsPanelTrap,
    testing::Values(
        TrappedClose{"CancelOnUnreadable", true, [](TForm2& d) { d.bCancel->click(); }, {"unreadable"}},
        TrappedClose{"EscOnUnreadable",
                     true,
                     [](TForm2& d) { QTest::keyClick(d.Mask, Qt::Key_Escape); },
                     {"unreadable"}},
        TrappedClose{"CloseBoxOnUnreadable", true, [](TForm2& d) { d.close(); }, {"unreadable"}},
        // Apply reports the failed save on each try; the reload's failure is the same one.
        TrappedClose{
            "ApplyOnUnreadable", true, [](TForm2& d) { d.bApply->click(); }, {"unreadable", "unreadable"}},
        TrappedClose{"ApplyOnWriteProtected",
                     false,
                     [](TForm2& d) { d.bApply->click(); },
                     {"writeProtected", "writeProtected"}},
        TrappedClose{"CancelOnWriteProtected", false, [](TForm2& d) { d.bCancel->click(); }, {}}),
    [](const testing::TestParamInfo<TrappedClose>& info) { return std::string(info.param.name); });

TEST_F(OptionsPanel, ExitWithAWriteProtectedSettingsFileAsksAboutTheCollectionAndEnds)
{
    createSettingsKey();
    dialog->SaveSettings();
    testing_support::MakeReadOnly(std::string(std::getenv("PELVOR_REGISTRY")) + "/HKEY_CURRENT_USER.reg");
    form->TreeView->Items().AddChild(nullptr, "unsaved");
    Modified = true;
    questions.answerMessage(MessageAnswer::No).answerMessage(MessageAnswer::Ok);
    bool canClose = false;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(questions.asked[1].text,
              "Failed to set data for 'RunMinimize': " + std::string(std::getenv("PELVOR_REGISTRY")) +
                  "/HKEY_CURRENT_USER.reg: it is write-protected");
}

TEST_F(OptionsPanel, MaskThatCannotBeReadIsRefusedAtApply)
{
    createSettingsKey();
    dialog->SaveSettings();
    dialog->LoadSettings();
    questions.answerMessage(MessageAnswer::Ok);
    openOptions(
        [&] {
            dialog->Mask->setText(QStringLiteral("*.html;*.jp[g"));
            dialog->cbCHTTP->setChecked(false);
            dialog->bApply->click();
            EXPECT_TRUE(dialog->isVisible()) << "the panel stays open to mend the mask";
            EXPECT_EQ(dialog->focusWidget(), dialog->Mask);
            dialog->bCancel->click();
        },
        true);
    ASSERT_EQ(questions.messages(), (std::vector<std::string>{"InvalidMask (en)"}));
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::Error);
    EXPECT_EQ(ReadUserString(SettingsKey, "ClipboardHookFilesMask"), "*.html;*.htm;*.asp;*.php3");
    EXPECT_TRUE(ReadUserFlag(SettingsKey, "ClipboardHookHTTP")) << "nothing is stored";
    EXPECT_EQ(form->FileMasks.size(), 4u);
}

TEST_F(OptionsPanel, StoredMaskThatCannotBeReadIsReportedOnceAndMatchesNothing)
{
    writeLanguage("English.lng", {{"InvalidMask", "cannot read %s"}});
    form->ApplyLanguage(programFile("English.lng"));
    createSettingsKey();
    putFlag("ClipboardHookFiles", 1);
    putText("ClipboardHookFilesMask", "*.jp[g;*.html");
    questions.answerMessage(MessageAnswer::Ok);
    dialog->LoadSettings();
    EXPECT_EQ(questions.messages(), (std::vector<std::string>{"cannot read *.jp[g"}));
    EXPECT_EQ(form->FileMasks, (std::vector<std::string>{"*.html"}));
    EXPECT_EQ(text(dialog->Mask->text()), "*.jp[g;*.html") << "the field shows what is stored, to mend";
    openOptions([&] { dialog->bCancel->click(); });
    EXPECT_EQ(questions.messages().size(), 1u) << "reported once, not at every close";
}
