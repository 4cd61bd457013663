#include "setup/TForm3.h"

#include "controls/QtText.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "platform/FileSystem.h"
#include "settings/TovTools.h"
#include "setup/SetupRecord.h"

TForm3::TForm3(TForm1& mainForm, QWidget* parent)
    : QDialog(parent), ProgramPath(platform::ExecutablePath()), m_mainForm(mainForm)
{
    setupUi(this);
    // A plain frame with a title and no buttons in it: no close box, no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(384, 170);
    connect(bInsExit, &QPushButton::clicked, this, [this] { bInsExitClick(); });
    connect(bInsOk, &QPushButton::clicked, this, [this] { bInsOkClick(); });
    FormCreate();
    connect(cbLanguage, &QComboBox::currentIndexChanged, this,
            [this](int index) { cbLanguageChange(index); });
}

TForm3::~TForm3() = default;

void TForm3::FormCreate()
{
    for (std::size_t i = 0; i < m_mainForm.LanguageList.size(); ++i)
        cbLanguage->addItem(toQString(m_mainForm.LanguageDisplayName(static_cast<int>(i))));
    if (cbLanguage->count() > 0)
        cbLanguage->setCurrentIndex(0);
    ApplySetupTexts();
}

void TForm3::ApplySetupTexts()
{
    bInsExit->setText(m_mainForm.file_exit->text());
    bInsOk->setText(toQString(m_mainForm.KeptText("Apply")));
    // A text longer than its box shows in full as the box's tooltip.
    const auto setBoxText = [](QCheckBox* box, const std::string& text) {
        box->setText(toQString(text));
        box->setToolTip(toQString(text));
    };
    setBoxText(cbInsShortCut, m_mainForm.KeptText("CreateShortcutOnDesktop"));
    setBoxText(cbInsQuick, m_mainForm.KeptText("CreateShortcutInQuickLaunch"));
    setBoxText(cbInsType, m_mainForm.KeptText("AssociateWithPelvor"));
    // Each part by itself: the language's text may be in another code page than the name.
    setWindowTitle(toQString(std::string(ProgramTitle) + " - ") + toQString(m_mainForm.KeptText("Install")));
}

void TForm3::cbLanguageChange(int index)
{
    // The same as choosing the language in the main window's menu; the choice is stored with
    // the settings when OK writes them.
    if (index >= 0 && static_cast<std::size_t>(index) < m_mainForm.LanguageMenuItems.size())
        if (QAction* item = m_mainForm.LanguageMenuItems[static_cast<std::size_t>(index)])
            m_mainForm.LangClick(item);
    ApplySetupTexts();
}

void TForm3::bInsExitClick()
{
    done(ExitResult);
}

void TForm3::bInsOkClick()
{
    // What of the desktop's files and folders this setup makes, for the removal to take away.
    const std::vector<std::string> absent = AbsentSetupPlaces();
    if (cbInsType->isChecked())
        AssociateExtension("plv", "linkcollection", "Коллекция ссылок", ProgramPath);
    if (cbInsShortCut->isChecked())
        CreateShortcut(ReadUserString(DesktopFolderKey, "Desktop"), ProgramPath);
    if (cbInsQuick->isChecked() && UserKeyExists(QuickLaunchKey))
        CreateShortcut(ReadUserString(QuickLaunchKey, "Quick Launch"), ProgramPath);
    if (DialogWindow)
        DialogWindow->SaveSettings();
    WriteMachineString(UninstallKey, "DisplayName", ProgramTitle);
    WriteMachineString(UninstallKey, "UninstallString", '"' + ProgramPath + "\" /un");
    StoreSetupMade(absent);
    m_mainForm.show();
    done(QDialog::Rejected);
}

void TForm3::reject() {}
