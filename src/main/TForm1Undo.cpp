#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "lang/LangValue.h"
#include "lang/LanguageKeys.h"
#include "main/Globals.h"
#include "model/CollectionDocument.h"
#include "platform/Errors.h"

#include <QMenu>

// Undo and Redo: the Edit menu's first two items, named after the step they would undo or redo,
// and the window following the document as a step is undone or redone.

void TForm1::connectUndoCommands()
{
    a_undo = new QAction(this);
    a_undo->setObjectName(QStringLiteral("a_undo"));
    a_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    a_redo = new QAction(this);
    a_redo->setObjectName(QStringLiteral("a_redo"));
    a_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    QAction* first = pv_edit->actions().isEmpty() ? nullptr : pv_edit->actions().front();
    pv_edit->insertAction(first, a_undo);
    pv_edit->insertAction(first, a_redo);
    pv_edit->insertSeparator(first);
    connect(a_undo, &QAction::triggered, this, ReportErrors([this] { a_undoExecute(); }));
    connect(a_redo, &QAction::triggered, this, ReportErrors([this] { a_redoExecute(); }));
    m_documentListener =
        Document().Subscribe([this](const DocumentNotice& notice) { documentChanged(notice); });
    updateUndoActions();
}

void TForm1::applyUndoTexts(const LanguageTable& language)
{
    for (const char* key : language_keys::kUndoTexts)
        m_keptTexts[key] = language.Value(key);
    updateUndoActions();
}

void TForm1::updateUndoActions()
{
    // Asked before the actions exist too, while the window is being made.
    if (!a_undo)
        return;
    CollectionDocument& document = Document();
    const auto caption = [this](const char* alone, const char* withStep, const std::string& step) {
        return step.empty() ? KeptText(alone) : formatMessage(KeptText(withStep), KeptText(step));
    };
    a_undo->setText(toQString(caption("MEditUndo", "MEditUndoStep", document.UndoTextKey())));
    a_redo->setText(toQString(caption("MEditRedo", "MEditRedoStep", document.RedoTextKey())));
    a_undo->setEnabled(document.CanUndo());
    a_redo->setEnabled(document.CanRedo());
}

void TForm1::a_undoExecute()
{
    Document().Undo();
}

void TForm1::a_redoExecute()
{
    Document().Redo();
}

void TForm1::documentChanged(const DocumentNotice& notice)
{
    switch (notice.event) {
    case DocumentEvent::HistoryChanged:
        updateUndoActions();
        return;
    case DocumentEvent::Changed:
        break;
    default:
        return;
    }
    // A command run from a window shows its own result; an undone or redone step is shown here:
    // its category selected and in view, and its link with it.
    if (notice.cause == DocumentNotice::Cause::Run)
        return;
    TTovTreeNode* category = notice.place.category;
    if (category && category->InTree() && TreeView->Selected() != category)
        TreeView->SetSelected(category);
    TreeViewClick(TreeView);
    if (TTovTreeNode* shown = TreeView->Selected()) {
        TreeView->scrollTo(TreeView->indexOf(shown));
        if (shown == category && notice.place.link >= 0) {
            const int row = ListView->RowOfLink(notice.place.link);
            ListView->SetItemIndex(row);
            ListView->scrollTo(ListView->model()->index(row, 0));
        }
    }
    TreeView->viewport()->update();
}
