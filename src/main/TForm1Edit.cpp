#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "controls/ShellOpen.h"
#include "main/Globals.h"
#include "main/MenuText.h"
#include "model/CategoryPath.h"
#include "platform/DocumentViewer.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <filesystem>
#include <utility>

namespace {

// The update runs each time the program is about to wait, so it only touches what changes.
void enable(QAction* action, bool enabled)
{
    if (action->isEnabled() != enabled)
        action->setEnabled(enabled);
}

// A command reached from a key runs whatever its action's enabled state: the action's signal
// is raised directly, which a disabled action's trigger() would not do.
void runCommand(QAction* action)
{
    Q_EMIT action->triggered(false);
}

} // namespace

void TForm1::connectEditCommands()
{
    connect(a_add_cat, &QAction::triggered, this, ReportErrors([this] { a_add_catExecute(a_add_cat); }));
    connect(a_add_subcat, &QAction::triggered, this,
            ReportErrors([this] { a_add_subcatExecute(a_add_subcat); }));
    connect(a_del_cat, &QAction::triggered, this, ReportErrors([this] { a_del_catExecute(a_del_cat); }));
    connect(a_link_del, &QAction::triggered, this, ReportErrors([this] { a_link_delExecute(a_link_del); }));
    connect(a_link_up, &QAction::triggered, this, ReportErrors([this] { LinkMove(a_link_up); }));
    connect(a_link_down, &QAction::triggered, this, ReportErrors([this] { LinkMove(a_link_down); }));
    connect(a_link_copy2clip, &QAction::triggered, this,
            ReportErrors([this] { a_link_copy2clipExecute(a_link_copy2clip); }));
    connect(a_image_clear, &QAction::triggered, this,
            ReportErrors([this] { a_image_clearExecute(a_image_clear); }));
    connect(help_manual, &QAction::triggered, this, ReportErrors([this] { help_manualClick(help_manual); }));
    ListView->OnDblClick = [this](TListView*) { ListViewDblClick(ListView); };
    TreeView->OnStartDrag = [this](auto) { TreeViewStartDrag(TreeView); };
    TreeView->OnEndDrag = [this](auto, QWidget* target, int x, int y) {
        TreeViewEndDrag(TreeView, target, x, y);
    };

    // A click on the window's own background gives the window itself the keyboard focus, where
    // the Insert and Delete keys reach the commands.
    centralWidget()->setFocusPolicy(Qt::ClickFocus);

    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                ReportErrors([this] { ActionUpdate(); }));
    ActionUpdate();
}

void TForm1::ActionUpdate()
{
    const bool category = TreeView->Selected() != nullptr;
    const int row = ListView->ItemIndex();
    const bool link = row >= 0;
    for (QAction* action : {a_add_subcat, a_del_cat, a_image_change, a_image_clear, a_link_add})
        enable(action, category);
    for (QAction* action : {a_link_del, a_link_mod, a_link_copy2clip})
        enable(action, link);
    enable(a_link_up, link && row > 0);
    enable(a_link_down, link && row < ListView->Count() - 1);
    updateLinkCheckActions();
}

void TForm1::a_add_catExecute(QObject*)
{
    const std::optional<std::string> caption = modalQuestions().inputBox(menuText(a_add_cat), "", "");
    if (!caption)
        return;
    if (!caption->empty()) {
        TTovTreeNode* node = TreeView->Items().AddChild(nullptr, *caption);
        node->SetImageIndex(-1);
        node->SetSelectedIndex(-1);
    }
    Modified = true;
}

void TForm1::a_add_subcatExecute(QObject*)
{
    TTovTreeNode* parent = TreeView->Selected();
    if (!parent)
        return;
    const std::optional<std::string> caption =
        modalQuestions().inputBox(menuText(a_add_subcat), CategoryPath(parent), "");
    if (!caption || caption->empty())
        return;
    TTovTreeNode* node = TreeView->Items().AddChild(parent, *caption);
    node->SetImageIndex(-1);
    node->SetSelectedIndex(-1);
    // A new category is a change the file does not hold yet; closing must not lose it unasked.
    Modified = true;
}

void TForm1::a_del_catExecute(QObject*)
{
    TTovTreeNode* node = TreeView->Selected();
    if (!node)
        return;
    const std::string question =
        platform::JoinText({KeptText("SureToDeleteCategory"), "\r\n", node->Text(), " ?"});
    if (modalQuestions().messageBox(nullptr, KeptText("Confirmation"), question, MessageButtons::YesNo,
                                    MessageIcon::None) == MessageAnswer::No)
        return;
    TreeView->Items().Delete(node);
    // The file still holds the category and its links until the collection is saved.
    Modified = true;
    // The tree has moved its selection on; the list shows that category's links.
    TreeViewClick(TreeView);
}

void TForm1::a_link_delExecute(QObject*)
{
    TTovTreeNode* node = TreeView->Selected();
    const int link = ListView->SelectedLink();
    if (!node || link < 0)
        return;
    const std::string question =
        platform::JoinText({KeptText("SureToDeleteLink"), "\r\n", node->LinkAddress(link), " ?"});
    if (modalQuestions().messageBox(nullptr, KeptText("Confirmation"), question, MessageButtons::YesNo,
                                    MessageIcon::None) == MessageAnswer::No)
        return;
    node->DeleteLink(link);
    Modified = true;
    TreeViewClick(TreeView);
}

void TForm1::LinkMove(QAction* sender)
{
    TTovTreeNode* node = TreeView->Selected();
    const int link = ListView->SelectedLink();
    if (!node || link < 0)
        return;
    // The direction comes from the hint: a language that gives both commands the same text
    // makes both move up.
    const int to = hint(sender) == hint(a_link_up) ? link - 1 : link + 1;
    // With equal hints the Move down button of the first row moves up; there is no place there.
    if (to < 0 || to >= node->LinkCount())
        return;
    node->MoveLink(link, to);
    TreeViewClick(sender);
    ListView->SetItemIndex(ListView->RowOfLink(to));
    Modified = true;
}

void TForm1::a_link_copy2clipExecute(QObject*)
{
    const int row = ListView->ItemIndex();
    if (row < 0)
        return;
    QGuiApplication::clipboard()->setText(toQString(ListView->Caption(row)), QClipboard::Clipboard);
}

void TForm1::a_image_clearExecute(QObject*)
{
    TTovTreeNode* node = TreeView->Selected();
    if (!node)
        return;
    node->SetImageIndex(-1);
    node->SetSelectedIndex(-1);
    // Without its name the category stays without an icon once saved and opened again.
    node->SetImageName("");
    TreeView->viewport()->update();
    Modified = true;
    sbImage->setIcon(QIcon());
}

void TForm1::ListViewDblClick(QObject*)
{
    const int row = ListView->ItemIndex();
    if (row >= 0)
        shellOpen(ListView->Caption(row));
}

void TForm1::help_manualClick(QObject*)
{
    const std::string manual = platform::ProgramFolder() + "Pelvor.chm";
    if (platform::HasViewerFor("application/vnd.ms-htmlhelp", "application/x-chm")) {
        shellOpen(manual);
        return;
    }
    // Nothing on the desktop opens the compiled manual: its pages as HTML open in the browser
    // instead, at the start page the language file names (one of the manual's own pages).
    std::string page = KeptText("ManualPage");
    const bool ownPage =
        page.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_/.") == std::string::npos &&
        page.find("..") == std::string::npos && page.ends_with(".html");
    if (!ownPage)
        page = "index.html";
    const std::string html = platform::ProgramFolder() + "manual/" + page;
    std::error_code error;
    shellOpen(std::filesystem::is_regular_file(html, error) ? html : manual);
}

void TForm1::TreeViewStartDrag(QObject*)
{
    DraggedCategory = TreeView->Selected();
}

void TForm1::TreeViewEndDrag(QObject*, QWidget*, int x, int y)
{
    // The tree accepts no drops, so every drag ends without a target; the point decides. A
    // drag cancelled with Esc ends with no report at all and moves nothing, and so does one
    // released outside the tree: only empty space in the tree means the top level.
    TTovTreeNode* dragged = std::exchange(DraggedCategory, nullptr);
    if (!dragged || !TreeView->viewport()->rect().contains(x, y))
        return;
    // The category may have gone while the button was held (a key can empty the collection).
    TTovTreeNode* node = TreeView->Items().GetFirstNode();
    while (node && node != dragged)
        node = node->GetNext();
    if (!node)
        return;
    const TTovTreeNode* oldParent = dragged->Parent();
    const int oldIndex = dragged->Index();
    dragged->MoveTo(TreeView->GetNodeAt(x, y), AttachAddChild);
    if (dragged->Parent() != oldParent || dragged->Index() != oldIndex)
        Modified = true;
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // The keypad's own flag tells where the key is, not a shift state.
    shift &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Insert && shift == Qt::NoModifier) {
        runCommand(a_link_add);
        return true;
    }
    if (key == Qt::Key_Insert && (shift & Qt::ControlModifier)) {
        runCommand(a_link_mod);
        return true;
    }
    if (key == Qt::Key_Delete && shift == Qt::NoModifier) {
        a_link_delExecute(a_link_del);
        return true;
    }
    return false;
}

bool TForm1::hasKeyFocusItself() const
{
    const QWidget* focus = QApplication::focusWidget();
    return !focus || focus == this || focus == centralWidget();
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // A key that the tree or the list leaves unhandled comes on to the window too; the
    // commands answer only keys pressed while no control holds the focus.
    if (hasKeyFocusItself() && FormKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
