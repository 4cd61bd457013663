#include "main/TForm1.h"

// Drag and drop: links from a browser filed in a category, files opened or imported, links
// dragged out of the list.

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/TListView.h"
#include "controls/TTovTreeView.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "main/LinkDrop.h"
#include "main/MenuText.h"
#include "model/CollectionDocument.h"
#include "model/CollectionFile.h"
#include "model/DocumentCommands.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace {

// A collection is known by its magic; a file too short to hold it, by its extension.
bool isCollectionFile(const std::string& path)
{
    return HasCollectionMagic(path) ||
           platform::SameFileName(std::filesystem::path(path).extension().string(), ".plv");
}

} // namespace

void TForm1::connectDropHandlers()
{
    m_dropCatcher = new TDropCatcher(this);
    m_dropCatcher->CanDrop = [this](QWidget* target, const QMimeData& data, QPoint point) {
        return CanDropOn(target, data, point);
    };
    m_dropCatcher->Drop = [this](QWidget* target, const QMimeData& data, QPoint point) {
        // The drop ends at once, so the browser that dragged is not kept waiting while a
        // question or the link panel is open; what it dropped is kept for that.
        std::shared_ptr<QMimeData> copy = CopyOfDrop(data);
        QPointer<QWidget> where(target);
        QTimer::singleShot(0, this, ReportErrors([this, copy, where, point] {
                               if (where)
                                   DropOn(where, *copy, point);
                           }));
    };
    m_dropCatcher->DragData = [this](QPoint point) { return ListViewDragData(point); };
    m_dropCatcher->Watch(this);
    m_dropCatcher->Watch(TreeView->viewport());
    m_dropCatcher->Watch(ListView->viewport(), true);
}

bool TForm1::CanDropOn(QWidget* target, const QMimeData& data, QPoint point) const
{
    if (!DroppedFiles(data).empty())
        return true;
    if (DroppedLinks(data).empty())
        return false;
    if (target == TreeView->viewport())
        return TreeView->GetNodeAt(point.x(), point.y()) != nullptr;
    // A link of the list dropped back on it stays where it is.
    if (target == ListView->viewport())
        return ListView->Category() != nullptr && data.property("pelvorSource").toString().isEmpty();
    return false;
}

void TForm1::DropOn(QWidget* target, const QMimeData& data, QPoint point)
{
    if (!CanDropOn(target, data, point))
        return;
    const std::vector<std::string> files = DroppedFiles(data);
    if (!files.empty()) {
        // One collection opens; bookmark files come in one after the other.
        for (const std::string& file : files) {
            if (isCollectionFile(file)) {
                openDroppedFile(file);
                return;
            }
        }
        for (const std::string& file : files)
            importDroppedBookmarks(file);
        return;
    }
    TTovTreeNode* category = target == TreeView->viewport() ? TreeView->GetNodeAt(point.x(), point.y())
                                                            : const_cast<TTovTreeNode*>(ListView->Category());
    if (category)
        dropLinksOn(category, data);
}

void TForm1::openDroppedFile(const std::string& path)
{
    if (!AskSaveChanges())
        return;
    refuseOtherThanFile(path);
    CurrentFile = path;
    WriteUserString(SettingsKey, "LastFile", CurrentFile);
    OpenCurrentFile(this);
}

void TForm1::dropLinksOn(TTovTreeNode* category, const QMimeData& data)
{
    const std::vector<TDroppedLink> links = DroppedLinks(data);
    if (links.empty() || !DialogWindow)
        return;
    TreeView->SetSelected(category);
    TreeViewClick(TreeView);
    if (links.size() == 1) {
        // As the clipboard watcher offers a copied link: the link panel, filled in, with the
        // category chosen.
        m_offering = true;
        try {
            DialogWindow->SetAddress(links[0].address);
            DialogWindow->SetDescription(links[0].title);
            DialogWindow->SetCaption(hint(a_link_add));
            DialogWindow->ShowDialogPanel(TDialogPanel::Link, true, true);
        } catch (...) {
            m_offering = false;
            throw;
        }
        m_offering = false;
        return;
    }
    const std::string question =
        platform::JoinText({formatMessage(KeptText("DropLinks"), static_cast<long long>(links.size())), "\n",
                            category->Text(), " ?"});
    if (modalQuestions().messageBox(this, KeptText("Confirmation"), question, MessageButtons::YesNo,
                                    MessageIcon::None) != MessageAnswer::Yes)
        return;
    {
        // Filed together, they are one step of Undo.
        DocumentMacro step(Document(), "StepAddLink");
        for (const TDroppedLink& link : links)
            Document().Execute(
                std::make_unique<AddLinkCommand>(category, category->LinkCount(), link.address, link.title));
    }
    TreeViewClick(TreeView);
}

QMimeData* TForm1::ListViewDragData(QPoint point) const
{
    const TTovTreeNode* category = ListView->Category();
    const int link = ListView->LinkOfRow(ListView->rowAt(point.y()));
    if (!category || link < 0 || link >= category->LinkCount())
        return nullptr;
    QMimeData* data = LinkDragData(category->LinkAddress(link), category->LinkDescription(link));
    data->setProperty("pelvorSource", QStringLiteral("list"));
    return data;
}
