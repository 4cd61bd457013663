#include "setup/TForm3.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "controls/WindowLook.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "platform/FileSystem.h"
#include "platform/SetupPlaces.h"
#include "settings/TovTools.h"
#include "setup/SetupRecord.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFont>

#include <algorithm>

namespace {

// The designed client area: the least the window takes.
constexpr QSize kLeastSize(384, 170);
constexpr int kButtonWidth = 75;

} // namespace

TForm3::TForm3(TForm1& mainForm, QWidget* parent)
    : QDialog(parent), ProgramPath(platform::ExecutablePath()), m_mainForm(mainForm)
{
    setupUi(this);
    // The desktop's own font: the window grows where its captions need more than designed.
    setFont(QFont());
    layOut();
    // A plain frame with a title: no minimise or maximise box, no system menu. A close box that
    // the window manager shows all the same is the Exit button.
    SetFixedDialogHints(this);
    KeepRestored(this);
    EnterPressesButton(bInsOk);
    EnterPressesButton(bInsExit);
    connect(bInsExit, &QPushButton::clicked, this, ReportErrors([this] { bInsExitClick(); }));
    connect(bInsOk, &QPushButton::clicked, this, ReportErrors([this] { bInsOkClick(); }));
    FormCreate();
    connect(cbLanguage, &QComboBox::currentIndexChanged, this,
            ReportErrors([this](int index) { cbLanguageChange(index); }));
}

TForm3::~TForm3() = default;

// The picture on the left; on the right the three boxes in the order desktop, quick launch,
// association, the language below them and the two buttons along the bottom edge.
void TForm3::layOut()
{
    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(10);
    Image->setFixedSize(Image->size());
    window->addWidget(Image, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 8, 7, 4);
    column->setSpacing(0);
    for (QCheckBox* box : {cbInsShortCut, cbInsQuick, cbInsType}) {
        box->setMinimumHeight(box->height());
        column->addWidget(box);
    }
    column->addSpacing(23);
    cbLanguage->setMinimumWidth(cbLanguage->width());
    column->addWidget(cbLanguage);
    column->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* button : {bInsOk, bInsExit})
        button->setFixedHeight(button->height());
    buttons->addWidget(bInsOk);
    buttons->addStretch();
    buttons->addWidget(bInsExit);
    column->addLayout(buttons);
    window->addLayout(column, 1);
}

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
    const auto setBoxText = [](QCheckBox* box, const std::string& text) { box->setText(toQString(text)); };
    setBoxText(cbInsShortCut, m_mainForm.KeptText("CreateShortcutOnDesktop"));
    // The package's own entry in the applications menu stands for the shortcut there.
    const bool packageEntry = platform::PackageMenuEntryInstalled();
    setBoxText(cbInsQuick,
               m_mainForm.KeptText(packageEntry ? "MenuShortcutOfPackage" : "CreateShortcutInQuickLaunch"));
    if (packageEntry) {
        cbInsQuick->setChecked(true);
        cbInsQuick->setEnabled(false);
    }
    setBoxText(cbInsType, m_mainForm.KeptText("AssociateWithPelvor"));
    // Each part by itself: the language's text may be in another code page than the name.
    setWindowTitle(toQString(std::string(ProgramTitle) + " - ") + toQString(m_mainForm.KeptText("Install")));
    // Each button as designed, or as wide as its caption in this language needs.
    for (QPushButton* button : {bInsOk, bInsExit})
        button->setFixedWidth(std::max(kButtonWidth, ButtonCaptionWidth(button)));
    FitFixedWindow(this, kLeastSize);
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
    if (cbInsQuick->isChecked() && cbInsQuick->isEnabled() && UserKeyExists(QuickLaunchKey))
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

void TForm3::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (isVisible())
        bInsExitClick();
}
