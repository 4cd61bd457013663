#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "linkcheck/CollectionLinks.h"
#include "main/Globals.h"
#include "main/TDuplicatesWindow.h"
#include "model/CategoryPath.h"
#include "model/CollectionDocument.h"
#include "model/DocumentCommands.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <algorithm>

void TForm1::connectDuplicatesCommand()
{
    // A window of its own, as the find window, so the main window can come forward over it.
    DuplicatesWindow = new TDuplicatesWindow(TreeView->Items(), TreeView->model());
    DuplicatesWindow->setObjectName(QStringLiteral("DuplicatesWindow"));
    DuplicatesWindow->OnChoose = [this](const TTovTreeNode* category, int link) {
        ShowFoundLink(category, link);
    };
    DuplicatesWindow->OnDelete = [this](const std::vector<TLinkPlace>& links) {
        return DeleteDuplicateLinks(links);
    };
    connect(a_link_duplicates, &QAction::triggered, this,
            ReportErrors([this] { a_link_duplicatesExecute(); }));
}

void TForm1::a_link_duplicatesExecute()
{
    DuplicatesWindow->ShowDuplicates(this);
}

bool TForm1::DeleteDuplicateLinks(const std::vector<TLinkPlace>& links)
{
    if (links.empty())
        return false;
    // One link is asked about as the Delete link command asks; several by their number.
    const std::string question =
        links.size() == 1
            ? platform::JoinText({KeptText("SureToDeleteLink"), "\r\n",
                                  links.front().category->LinkAddresses()[links.front().link], " ?"})
            : formatMessage(KeptText("DuplicatesSureToDelete"), static_cast<long long>(links.size()));
    if (modalQuestions().messageBox(DuplicatesWindow, KeptText("Confirmation"), question,
                                    MessageButtons::YesNo, MessageIcon::None) != MessageAnswer::Yes)
        return false;
    std::vector<linkcheck::CollectionLink> doomed;
    for (const TLinkPlace& place : links)
        doomed.push_back({place.category, CategoryPath(place.category), place.link,
                          std::string(place.category->LinkAddresses()[place.link])});
    // From the last row of each category up, so that no deletion moves a link still to go.
    std::sort(doomed.begin(), doomed.end(), [](const auto& a, const auto& b) { return a.index > b.index; });
    // All of them are one step, which Undo brings back whole.
    int deleted = 0;
    {
        DocumentMacro step(Document(), "StepDeleteDuplicates");
        deleted = linkcheck::DeleteLinks(TreeView->Items(), doomed, [](TTovTreeNode* category, int index) {
            Document().Execute(std::make_unique<DeleteLinkCommand>(category, index));
        });
    }
    if (deleted == 0)
        return false;
    TreeViewClick(TreeView);
    return true;
}
