#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "controls/TIconSet.h"
#include "controls/TImageList.h"
#include "main/Globals.h"
#include "model/CollectionDocument.h"
#include "model/DocumentCommands.h"
#include "model/LinkRules.h"
#include "main/TFindWindow.h"
#include "platform/Errors.h"
#include "platform/FileSearch.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace {

constexpr const char* kTitlePrefix = "Кламбир v1.4 - ";
constexpr std::size_t kTrayTipBytes = 63;

// The text cut to at most `limit` bytes without splitting a letter.
std::string cutOnLetter(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Behind a cut, a UTF-8 continuation byte would be half a letter.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

// The pictures compiled into this library are found only once it says so; the resource macro
// must stand outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(menu);
    Q_INIT_RESOURCE(pictures);
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), Icons(new TIconSet(this)), PopupTray(nullptr)
{
    initResources();
    setupUi(this);
    // The document works on the categories this window's tree shows, from now until it goes.
    Document().UseNodes(&TreeView->Items());
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/pictures/pelvor-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    layOutClientArea();
    connectHandlers();
    FormCreate();
    RestorePlacement();
}

TForm1::~TForm1()
{
    // The tree's categories go with it, after this window's own part: the list lets go of its
    // category first, and the tree's deletion reports find nobody listening.
    ListView->Clear();
    TreeView->OnDeletion = nullptr;
    delete FindWindow;
    FormDestroy();
    Document().Unsubscribe(m_documentListener);
    Document().UseNodes(nullptr);
}

void TForm1::connectHandlers()
{
    // The icon button shows the selected category's icon, not its action's, so it follows the
    // action's state and hint without taking the action's look.
    connect(sbImage, &QToolButton::clicked, a_image_change, &QAction::trigger);
    connect(a_image_change, &QAction::changed, sbImage, [this] {
        sbImage->setEnabled(a_image_change->isEnabled());
        sbImage->setToolTip(a_image_change->toolTip());
    });
    sbImageClear->setDefaultAction(a_image_clear);
    sbAddSCat->setDefaultAction(a_add_subcat);
    sbAddCat->setDefaultAction(a_add_cat);
    sbDelCat->setDefaultAction(a_del_cat);
    sbAddLink->setDefaultAction(a_link_add);
    sbDelLink->setDefaultAction(a_link_del);
    sbModLink->setDefaultAction(a_link_mod);
    sbClip->setDefaultAction(a_link_copy2clip);
    sbUp->setDefaultAction(a_link_up);
    sbDown->setDefaultAction(a_link_down);

    PopupTray = new QMenu(this);
    PopupTray->setObjectName(QStringLiteral("PopupTray"));
    PopupTray->addAction(tray_restore);
    PopupTray->setDefaultAction(tray_restore);
    PopupTray->addAction(tray_settings);
    PopupTray->addSeparator();
    PopupTray->addAction(a_link_add);
    PopupTray->addAction(tray_save);
    PopupTray->addSeparator();
    PopupTray->addAction(tray_exit);

    TreeView->SetImages(Icons->Images());
    TreeView->SetStateImages(Icons->Images());
    TreeView->SetIndent(19);
    TreeView->SetHotTrack(true);
    TreeView->SetHideSelection(false);
    TreeView->SetToolTips(true);
    TreeView->SetDragMode(dmAutomatic);
    TreeView->OnClick = [this](auto) { TreeViewClick(TreeView); };
    TreeView->OnChange = [this](auto, TTovTreeNode*) { TreeViewClick(TreeView); };
    // A category renamed in the tree is a change to save like any other, and the caption field
    // shows the new name.
    TreeView->OnEdited = [this](auto, TTovTreeNode* node, std::string& text) {
        if (node && text != node->Text()) {
            Document().Execute(std::make_unique<RenameCategoryCommand>(node, text));
            if (node == TreeView->Selected())
                Edit->setText(toQString(text));
        }
    };
    // The list never shows a category that is gone: a category deleted (Clear and Open delete
    // them all) is taken out of the list before it goes.
    TreeView->OnDeletion = [this](auto, TTovTreeNode* node) {
        if (ListView->Category() == node)
            ListView->Clear();
    };
    ListView->OnCustomDrawItem = [this](TListView*, int row, QColor& background) {
        ListViewCustomDrawItem(row, background);
    };

    connect(file_new, &QAction::triggered, this, ReportErrors([this] { file_newClick(); }));
    connect(file_open, &QAction::triggered, this, ReportErrors([this] { file_openClick(file_open); }));
    connect(file_save, &QAction::triggered, this, ReportErrors([this] { file_saveClick(); }));
    connect(tray_save, &QAction::triggered, this, ReportErrors([this] { file_saveClick(); }));
    connect(file_saveas, &QAction::triggered, this, ReportErrors([this] { file_saveasClick(); }));
    connect(file_exit, &QAction::triggered, this, ReportErrors([this] { file_exitClick(); }));
    connect(tray_exit, &QAction::triggered, this, ReportErrors([this] { file_exitClick(); }));
    connect(tray_restore, &QAction::triggered, this, ReportErrors([this] { OnRestore(); }));
    connectEditCommands();
    connectUndoCommands();
    connectFindCommand();
    connectDuplicatesCommand();
    connectDialogCommands();
    connectExchangeCommands();
    connectDropHandlers();
    connectLinkCheckCommands();
    connectDiskWatch();
}

void TForm1::FormCreate()
{
    Icons->Clear();
    LanguageList.clear();
    FileMasks.clear();
    joinClipboardChain();
    LanguageMenuItems.clear();
    platform::EnumFiles(platform::IconsFolder(), "*.BMP",
                        [this](const std::string& name) { AddIconFile(name); });
    // A language file that cannot be read (installed with the wrong mode, say) is left out of
    // the menu and reported once; the others still serve.
    std::string unreadable;
    platform::EnumFiles(platform::ProgramFolder(), "*.LNG", [this, &unreadable](const std::string& name) {
        try {
            AddLanguageFile(name);
        } catch (const EInOutError& error) {
            unreadable += (unreadable.empty() ? "" : "\n") + std::string(error.what());
        }
    });
    if (!unreadable.empty())
        showErrorMessage(unreadable);
    try {
        chooseStartLanguage();
    } catch (const std::exception& error) {
        // A language file that cannot be read leaves the texts applied so far; the window
        // still gets its tray icon and title.
        showErrorMessage(error.what());
    }
    createTray();
    UpdateTitle();
}

void TForm1::FormDestroy()
{
    leaveClipboardChain();
    if (m_trayIcon) {
        m_trayIcon->hide();
        delete m_trayIcon;
        m_trayIcon = nullptr;
    }
    Icons->Clear();
    LanguageList.clear();
    FileMasks.clear();
}

void TForm1::AddIconFile(const std::string& fileName)
{
    Icons->Add(std::string("ICONS") + platform::PathDelim, fileName);
}

void TForm1::UpdateTitle()
{
    const std::string name =
        CurrentFile.empty() ? std::string(UntitledFile) : platform::ProgramRelativeName(CurrentFile);
    setWindowTitle(toQString(kTitlePrefix) + toQString(name));
    m_trayTip = cutOnLetter(kTitlePrefix + platform::ToUtf8(name), kTrayTipBytes);
    if (m_trayIcon)
        m_trayIcon->setToolTip(toQString(m_trayTip));
}

void TForm1::TreeViewClick(QObject*)
{
    TTovTreeNode* node = TreeView->Selected();
    if (!node) {
        // The list shows the selected category's links at all times, so no selection shows none.
        ListView->Clear();
        Edit->clear();
        sbImage->setIcon(QIcon());
        return;
    }
    Edit->setText(toQString(node->Text()));
    const QPixmap image = Icons->Images()->Image(node->ImageIndex());
    sbImage->setIcon(image.isNull() ? QIcon() : QIcon(image));
    // The list reads the category's links as it draws them; it copies none.
    ListView->SetCategory(node);
}

void TForm1::ListViewCustomDrawItem(int row, QColor& background) const
{
    if (row < 0 || row >= ListView->Count())
        return;
    const TTovTreeNode* node = ListView->Category();
    const int link = ListView->LinkOfRow(row);
    if (!node || link < 0 || link >= node->LinkCount())
        return;
    background = IsFileAddress(node->LinkAddress(link)) ? QColor(255, 170, 255) : QColor(170, 250, 175);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_closeAllowed)
        FormCloseQuery(m_closeAllowed);
    if (!m_closeAllowed) {
        event->ignore();
        return;
    }
    event->accept();
    // The program lives on while only its tray icon shows, so closing this window ends it.
    QCoreApplication::quit();
}
