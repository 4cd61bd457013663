#include "dialog/TForm2.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "controls/WindowLook.h"
#include "model/CategoryPath.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "platform/Errors.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace {

// One blank either side: the caption of a group box.
QString groupCaption(const std::string& text)
{
    return toQString(' ' + text + ' ');
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // The desktop's own font: the panels grow where its captions need more than designed.
    setFont(QFont());
    m_cancelSize = bCancel->size();
    m_applySize = bApply->size();
    layOutPanels();
    SetFixedDialogHints(this);
    KeepRestored(this);
    EnterPressesButton(bCancel);
    EnterPressesButton(bApply);
    connectHandlers();
    FormCreate();
    DialogWindow = this;
}

TForm2::~TForm2()
{
    if (DialogWindow == this)
        DialogWindow = nullptr;
}

void TForm2::connectHandlers()
{
    connect(bCancel, &QPushButton::clicked, this, ReportErrors([this] { bCancelClick(); }));
    connect(bApply, &QPushButton::clicked, this, ReportErrors([this] { bApplyClick(); }));
    // Only real changes of state arrive here, whether the user or the settings made them.
    connect(cbCFiles, &QCheckBox::toggled, this, ReportErrors([this] { cbCFilesClick(); }));
    connect(cbRAuto, &QCheckBox::toggled, this, ReportErrors([this] { cbRAutoClick(); }));
    connect(eAddress, &QLineEdit::textChanged, this, ReportErrors([this] { showSameLink(); }));
    for (QWidget* control :
         {static_cast<QWidget*>(eAddress), static_cast<QWidget*>(eDesc), static_cast<QWidget*>(cbCategory),
          static_cast<QWidget*>(bCancel), static_cast<QWidget*>(bApply)})
        control->installEventFilter(this);
}

void TForm2::SetCaption(const std::string& caption)
{
    setWindowTitle(toQString(caption));
}

std::string TForm2::Address() const
{
    return fromQString(eAddress->text());
}

void TForm2::SetAddress(const std::string& address)
{
    eAddress->setText(toQString(address));
}

// Descriptions keep their line breaks as the collection stores them, carriage return and line
// feed; the edit field itself knows line feeds only.
void TForm2::SetDescription(const std::string& description)
{
    std::string text;
    text.reserve(description.size());
    for (std::size_t i = 0; i < description.size(); ++i)
        if (!(description[i] == '\r' && i + 1 < description.size() && description[i + 1] == '\n'))
            text += description[i];
    eDesc->setPlainText(toQString(text));
}

std::string TForm2::Description() const
{
    const std::string text = fromQString(eDesc->toPlainText());
    std::string description;
    description.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            description += '\r';
        description += c;
    }
    return description;
}

QWidget* TForm2::PanelOf(TDialogPanel panel) const
{
    switch (panel) {
    case TDialogPanel::Link:
        return PanelLink;
    case TDialogPanel::Options:
        return PanelOptions;
    case TDialogPanel::About:
        return PanelAbout;
    case TDialogPanel::Image:
        return PanelImage;
    }
    return PanelLink;
}

void TForm2::ShowDialogPanel(TDialogPanel panel, bool showCancel, bool showApply)
{
    ShowDialogPanel(PanelOf(panel), showCancel, showApply);
}

void TForm2::ShowDialogPanel(QWidget* panel, bool showCancel, bool showApply)
{
    // Already open (a command reached from the tray or the clipboard while the dialog waits):
    // the open panel stays as the user left it.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    for (QWidget* each : {PanelLink, PanelOptions, PanelAbout, PanelImage})
        each->hide();
    panel->show();
    bCancel->hide();
    bApply->hide();
    // The texts of this opening decide how large the panel and the buttons are.
    setTexts();
    fitButtons();
    const QSize size = panelSize(panel);
    panel->setGeometry(QRect(QPoint(0, 0), size));
    const int width = size.width();
    const int height = size.height();
    setFixedSize(width, height);
    if (showCancel) {
        bCancel->move(width - bCancel->width() - 4, height - bCancel->height() - 4);
        bCancel->show();
        bCancel->raise();
    }
    if (showApply) {
        bApply->move(bCancel->x() - bApply->width() - 4, height - bApply->height() - 4);
        bApply->show();
        bApply->raise();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
    exec();
}

void TForm2::fitButtons()
{
    const int height = std::max(m_cancelSize.height(), fontMetrics().height() + 2);
    bCancel->resize(std::max(m_cancelSize.width(), ButtonCaptionWidth(bCancel)), height);
    bApply->resize(std::max(m_applySize.width(), ButtonCaptionWidth(bApply)), height);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TForm2::setTexts()
{
    const auto text = [](const char* key) -> std::string {
        return Form1 ? Form1->KeptText(key) : std::string();
    };
    bCancel->setText(toQString(text("Cancel")));
    bApply->setText(toQString(text("Apply")));
    cbControls->setText(toQString(text("ClipBoardHook")));
    gbRun->setTitle(groupCaption(text("Run")));
    cbRAuto->setText(toQString(text("AutoRun")));
    cbRMin->setText(toQString(text("RunMinimize")));
    cbROpen->setText(toQString(text("LoadLastFile")));
    gbSetControls->setTitle(groupCaption(text("ControlOptions")));
    cbCHTTP->setText(toQString(text("HookHTTP")));
    cbCFTP->setText(toQString(text("HookFTP")));
    cbCMail->setText(toQString(text("HookMailTo")));
    cbCFiles->setText(toQString(text("HookFiles")));
    bUpdate->setToolTip(toQString(text("AboutUpdate")));
    bMail2Author->setText(toQString(text("AboutMail2Author")));
    bHome->setText(toQString(text("AboutHome")));
    stCategory->setText(toQString(text("Category")));
    stDesc->setText(toQString(text("Description")));
    stLink->setText(toQString(text("URL")));
}

void TForm2::FormActivate()
{
    setTexts();
    if (PanelAbout->isVisibleTo(this))
        TovScrollText->SetActive(true);
    if (PanelOptions->isVisibleTo(this))
        m_applyHandler = &TForm2::ApplyOptions;
    if (PanelImage->isVisibleTo(this))
        m_applyHandler = &TForm2::ApplyImage;
    if (PanelLink->isVisibleTo(this)) {
        m_applyHandler = ModifyMode ? &TForm2::ApplyMod : &TForm2::ApplyLink;
        fillCategories();
        ModifyMode = false;
        showSameLink();
        // The category is chosen already; what is left to type is the address, or, when it is
        // there (an offered copy, a link to change), the description.
        QWidget* field = eAddress->text().isEmpty() ? static_cast<QWidget*>(eAddress) : eDesc;
        field->setFocus(Qt::OtherFocusReason);
    }
}

void TForm2::fillCategories()
{
    cbCategory->clear();
    if (!Form1)
        return;
    // Entry i stands for the category of absolute index i; the texts only show the way.
    const TTovTreeNodes& items = Form1->TreeView->Items();
    // An empty collection offers the category that filing the first link makes.
    if (items.Count() == 0) {
        cbCategory->addItem(toQString(Form1->KeptText("FirstCategory")));
        cbCategory->setCurrentIndex(0);
        return;
    }
    QStringList paths;
    paths.reserve(items.Count());
    for (TTovTreeNode* node = items.GetFirstNode(); node; node = node->GetNext())
        paths.push_back(toQString(CategoryPath(node)));
    cbCategory->addItems(paths);
    const TTovTreeNode* selected = Form1->TreeView->Selected();
    cbCategory->setCurrentIndex(selected ? selected->AbsoluteIndex() : -1);
}

bool TForm2::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Escape) {
        bCancelClick();
        return true;
    }
    if (PanelLink->isVisibleTo(this) && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
        shift.testFlag(Qt::ControlModifier)) {
        bApplyClick();
        return true;
    }
    return false;
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::bApplyClick()
{
    if (m_applyHandler)
        (this->*m_applyHandler)(bApply);
}

void TForm2::bCancelClick()
{
    // Every way out of the dialog passes here, so a settings file that cannot be read must not
    // stop it: the failure is shown once, and the controls keep what they hold.
    try {
        LoadSettings();
    } catch (const EPelvorError& error) {
        reportLoadFailures({error.what()});
    }
    TovScrollText->SetActive(false);
    QDialog::done(QDialog::Rejected);
}

// Esc on any control and the window's own close end in the Cancel handler too.
void TForm2::reject()
{
    bCancelClick();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    if (isVisible())
        bCancelClick();
    event->accept();
}
