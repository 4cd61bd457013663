#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "main/TFindWindow.h"

#include <QMenu>

void TForm1::connectFindCommand()
{
    // A window of its own rather than one that always stays above the main window, so that
    // the main window can come forward over it to show a link found.
    FindWindow = new TFindWindow(TreeView->Items(), TreeView->model());
    FindWindow->setObjectName(QStringLiteral("FindWindow"));
    FindWindow->OnChoose = [this](const TTovTreeNode* category, int link) { ShowFoundLink(category, link); };
    connect(a_link_find, &QAction::triggered, this, ReportErrors([this] { a_link_findExecute(); }));
    // The tray menu offers it beside adding a link.
    PopupTray->insertAction(tray_save, a_link_find);
}

void TForm1::a_link_findExecute()
{
    FindWindow->ShowFind(this);
}

void TForm1::ShowFoundLink(const TTovTreeNode* category, int link)
{
    OnRestore();
    // The tree hands out its categories for change; finding one changes nothing.
    auto* node = const_cast<TTovTreeNode*>(category);
    if (TreeView->Selected() != node)
        TreeView->SetSelected(node);
    if (TreeView->Selected() != node)
        return;
    if (ListView->Category() != node || !ListView->InStep())
        TreeViewClick(TreeView);
    const int row = ListView->RowOfLink(link);
    ListView->SetItemIndex(row);
    ListView->scrollTo(ListView->model()->index(row, 0));
    ListView->setFocus();
}
