/*
 * Shows a link check's results and applies its two commands to the collection. m_rows pairs each
 * link with its result, sorted by state, and never shrinks; each list item holds its row's index,
 * so items can be removed without disturbing m_rows. followCollection brings rows up to date with
 * the collection before each command and whenever the category tree or a link list changes. The
 * delete and replace commands take the ticked items of their state out of the list and run their
 * edits as one document step.
 */
#include "main/LinkCheckResults.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "main/CollectionWatch.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "model/CollectionDocument.h"
#include "model/DocumentCommands.h"
#include "model/LinkRules.h"
#include "model/TStringList.h"
#include "platform/Errors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Column indices; the category column also carries the row index and the tick box.
enum Column { CategoryColumn, AddressColumn, ResultColumn, DetailColumn };

// The row's place in the list; the list shows dead links first, then moved ones.
constexpr int kRowRole = Qt::UserRole;

// The sort key, and also the index into the summary's counts: dead 0, moved 1, fine 2, skipped 3;
// any value outside the enum also counts as 3.
int order(linkcheck::LinkState state)
{
    switch (state) {
    case linkcheck::LinkState::Dead:
        return 0;
    case linkcheck::LinkState::Moved:
        return 1;
    case linkcheck::LinkState::Fine:
        return 2;
    case linkcheck::LinkState::Skipped:
        break;
    }
    return 3;
}

} // namespace

LinkCheckResults::LinkCheckResults(TForm1* form, const std::vector<linkcheck::CollectionLink>& links,
                                   const std::vector<linkcheck::LinkResult>& results)
    : QDialog(form), m_form(form), m_summary(new QLabel(this)), m_list(new QTreeWidget(this)),
      m_delete(new QPushButton(this)), m_replace(new QPushButton(this)), m_close(new QPushButton(this))
{
    setObjectName(QStringLiteral("LinkCheckResults"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(toQString(form->KeptText("LinkCheckResultsTitle")));
    m_list->setObjectName(QStringLiteral("lvResults"));
    m_delete->setObjectName(QStringLiteral("bDeleteDead"));
    m_replace->setObjectName(QStringLiteral("bReplaceMoved"));
    m_close->setObjectName(QStringLiteral("bClose"));
    m_delete->setText(toQString(form->KeptText("LinkDeleteDead")));
    m_replace->setText(toQString(form->KeptText("LinkReplaceMoved")));
    m_close->setText(toQString(form->KeptText("LinkClose")));

    // Pairs only up to the shorter of the two vectors, so extra links or results are dropped.
    for (std::size_t i = 0; i < links.size() && i < results.size(); ++i)
        m_rows.push_back({links[i], results[i]});
    // A stable sort keeps the check's order within a state: fine, dead A, moved, dead B become
    // dead A, dead B, moved, fine.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
        return order(a.result.state) < order(b.result.state);
    });

    // One count per sort group, in the order the summary text takes them.
    std::array<int, 4> counts{};
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({toQString(form->KeptText("Category")), toQString(form->KeptText("URL")),
                             toQString(form->KeptText("LinkResult")),
                             toQString(form->KeptText("LinkDetail"))});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        ++counts[static_cast<std::size_t>(order(row.result.state))];
        auto* item =
            new QTreeWidgetItem({toQString(row.link.categoryPath), toQString(row.link.address),
                                 toQString(resultText(row.result)), toQString(detailText(row.result))});
        // The list position stops matching m_rows once items are taken out, so this stored index
        // is the only way back to an item's row.
        item->setData(CategoryColumn, kRowRole, static_cast<int>(i));
        // Only dead and moved rows get a tick box, and they start ticked; other rows read as
        // unchecked and are never taken.
        if (row.result.state == linkcheck::LinkState::Dead || row.result.state == linkcheck::LinkState::Moved)
            item->setCheckState(CategoryColumn, Qt::Checked);
        items.push_back(item);
    }
    m_list->addTopLevelItems(items);
    m_list->header()->resizeSection(CategoryColumn, 150);
    m_list->header()->resizeSection(AddressColumn, 260);
    m_list->header()->resizeSection(ResultColumn, 90);

    std::string summary = form->KeptText("LinkCheckSummary");
    // Fills the summary with the dead, moved, fine and skipped counts in that order.
    for (const int count : counts)
        summary = formatMessage(summary, static_cast<long long>(count));
    m_summary->setText(toQString(summary));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addWidget(m_replace);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(m_delete, &QPushButton::clicked, this, ReportErrors([this] { deleteDeadLinks(); }));
    connect(m_replace, &QPushButton::clicked, this, ReportErrors([this] { replaceMovedAddresses(); }));
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Ticking or unticking emits itemChanged, which refreshes which command buttons are enabled.
    connect(m_list, &QTreeWidget::itemChanged, this, ReportErrors([this] { updateButtons(); }));
    updateButtons();
    watchCollection();
}

void LinkCheckResults::watchCollection()
{
    // Recording the current version makes `behind` false until some link list changes after this
    // point.
    m_listsVersion = TStringList::LastVersion();
    // Categories: every change of the tree's structure or captions reaches its item model, and
    // is followed at once, before a category that went could be confused with a new one.
    if (QAbstractItemModel* tree = m_form->TreeView->model()) {
        const auto changed = ReportErrors([this] { followCollection(); });
        connect(tree, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(tree, &QAbstractItemModel::rowsMoved, this, changed);
        connect(tree, &QAbstractItemModel::layoutChanged, this, changed);
        connect(tree, &QAbstractItemModel::dataChanged, this, changed);
        // Another collection in place of the checked one: nothing here is about it.
        connect(tree, &QAbstractItemModel::modelReset, this, &QDialog::close);
    }
    // Link lists are checked by version each time the event loop is about to wait, not by signal.
    WatchLinkLists(
        this, [this] { return m_listsVersion != TStringList::LastVersion(); },
        [this] { followCollection(); });
}

void LinkCheckResults::followCollection()
{
    // Taking the version first means a change made during the following below is still caught next
    // time.
    m_listsVersion = TStringList::LastVersion();
    std::vector<linkcheck::CollectionLink> links;
    links.reserve(m_rows.size());
    for (const Row& row : m_rows)
        links.push_back(row.link);
    // FollowLinks updates `links` in place and returns one presence flag per link, both indexed
    // like m_rows.
    const std::vector<bool> present = linkcheck::FollowLinks(m_form->TreeView->Items(), links);
    // Blocking keeps each setText from emitting itemChanged and refreshing the buttons per item;
    // one updateButtons call follows instead.
    const QSignalBlocker quiet(m_list);
    // Walking from the end means taking item i out does not shift the items still to visit.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const auto rowIndex = static_cast<std::size_t>(item->data(CategoryColumn, kRowRole).toInt());
        if (!present[rowIndex]) {
            delete m_list->takeTopLevelItem(i);
            continue;
        }
        Row& row = m_rows[rowIndex];
        if (links[rowIndex].categoryPath != row.link.categoryPath)
            item->setText(CategoryColumn, toQString(links[rowIndex].categoryPath));
        // The whole link is copied, not just the shown path, so later commands find it where it
        // now is.
        row.link = links[rowIndex];
    }
    updateButtons();
}

// Words come from the kept texts of the main window, in the user's language, unlike StateWord.
std::string LinkCheckResults::resultText(const linkcheck::LinkResult& result) const
{
    switch (result.state) {
    case linkcheck::LinkState::Dead:
        return m_form->KeptText("LinkDead");
    case linkcheck::LinkState::Moved:
        return m_form->KeptText("LinkMoved");
    case linkcheck::LinkState::Fine:
        return m_form->KeptText("LinkFine");
    case linkcheck::LinkState::Skipped:
        break;
    }
    return m_form->KeptText("LinkNotChecked");
}

std::string LinkCheckResults::detailText(const linkcheck::LinkResult& result) const
{
    if (result.state == linkcheck::LinkState::Moved)
        return result.finalAddress;
    switch (result.reason) {
    case linkcheck::LinkReason::None:
        break;
    case linkcheck::LinkReason::UnknownHost:
        return m_form->KeptText("LinkUnknownHost");
    case linkcheck::LinkReason::Refused:
        return m_form->KeptText("LinkRefused");
    case linkcheck::LinkReason::Timeout:
        return m_form->KeptText("LinkTimeout");
    case linkcheck::LinkReason::RedirectLoop:
        return m_form->KeptText("LinkRedirectLoop");
    case linkcheck::LinkReason::TooManyRedirects:
        return m_form->KeptText("LinkTooManyRedirects");
    case linkcheck::LinkReason::NetworkError:
        return result.errorText;
    case linkcheck::LinkReason::NotChecked:
        return m_form->KeptText("LinkNotWeb");
    case linkcheck::LinkReason::NoNetwork:
        return m_form->KeptText("LinkNoNetwork");
    }
    // Reason None shows the status number, as in DetailText.
    return std::to_string(result.status);
}

std::vector<LinkCheckResults::Row> LinkCheckResults::takeTicked(linkcheck::LinkState state)
{
    std::vector<Row> ticked;
    // Walks backwards so removal does not shift unvisited items; inserting at the front keeps the
    // rows in list order.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const Row& row = m_rows[static_cast<std::size_t>(item->data(CategoryColumn, kRowRole).toInt())];
        if (row.result.state != state || item->checkState(CategoryColumn) != Qt::Checked)
            continue;
        ticked.insert(ticked.begin(), row);
        // Only the list item goes; its row stays in m_rows so other items' stored indices remain
        // valid.
        delete m_list->takeTopLevelItem(i);
    }
    return ticked;
}

int LinkCheckResults::deleteDeadLinks()
{
    // Following first keeps links that are already gone out of the count.
    followCollection();
    int count = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const Row& row = m_rows[static_cast<std::size_t>(item->data(CategoryColumn, kRowRole).toInt())];
        // The bool adds one for each ticked dead row.
        count +=
            row.result.state == linkcheck::LinkState::Dead && item->checkState(CategoryColumn) == Qt::Checked;
    }
    // Nothing ticked means no question and no change.
    if (count == 0)
        return 0;
    const std::string question =
        formatMessage(m_form->KeptText("LinkSureToDelete"), static_cast<long long>(count));
    // Any answer but Yes leaves the collection and the list as they are.
    if (modalQuestions().messageBox(this, m_form->KeptText("Confirmation"), question, MessageButtons::YesNo,
                                    MessageIcon::None) != MessageAnswer::Yes)
        return 0;
    // The collection may have changed while the question was open.
    followCollection();
    std::vector<linkcheck::CollectionLink> links;
    // The ticked dead rows leave the list before the deletion runs.
    for (const Row& row : takeTicked(linkcheck::LinkState::Dead))
        links.push_back(row.link);
    // All of them are one step, which Undo brings back whole.
    int deleted = 0;
    {
        // The inner braces end `step` before the link list is refreshed.
        DocumentMacro step(Document(), "StepDeleteDeadLinks");
        deleted =
            linkcheck::DeleteLinks(m_form->TreeView->Items(), links, [](TTovTreeNode* category, int index) {
                // Each deletion goes through Execute, so the document records it in its undo
                // history.
                Document().Execute(std::make_unique<DeleteLinkCommand>(category, index));
            });
    }
    // The view is refreshed only when some link was actually deleted.
    if (deleted > 0)
        collectionChanged();
    // The summary now shows the count of deleted links in place of the check's totals.
    m_summary->setText(
        toQString(formatMessage(m_form->KeptText("LinkDeletedCount"), static_cast<long long>(deleted))));
    updateButtons();
    return deleted;
}

int LinkCheckResults::replaceMovedAddresses()
{
    // Following first gives the changes the links' current categories; unlike delete, no question
    // is asked.
    followCollection();
    std::vector<linkcheck::LinkChange> changes;
    for (const Row& row : takeTicked(linkcheck::LinkState::Moved))
        changes.push_back({row.link, row.result.finalAddress});
    int replaced = 0;
    {
        DocumentMacro step(Document(), "StepReplaceMovedAddresses");
        replaced = linkcheck::ReplaceAddresses(
            m_form->TreeView->Items(), changes,
            [](TTovTreeNode* category, int index, const std::string& address) {
                // The description is read from the link as it stands, so only the address changes.
                Document().Execute(std::make_unique<EditLinkCommand>(
                    category, index, address, std::string(category->LinkDescription(index))));
            });
    }
    if (replaced > 0)
        collectionChanged();
    m_summary->setText(
        toQString(formatMessage(m_form->KeptText("LinkReplacedCount"), static_cast<long long>(replaced))));
    updateButtons();
    return replaced;
}

void LinkCheckResults::collectionChanged()
{
    // The link list shows the selected category's links at all times.
    m_form->TreeViewClick(m_form->TreeView);
}

void LinkCheckResults::updateButtons()
{
    // Each button is enabled only while a ticked row of its state remains; once every ticked dead
    // row has been deleted, the delete button turns off.
    bool dead = false;
    bool moved = false;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->checkState(CategoryColumn) != Qt::Checked)
            continue;
        const Row& row = m_rows[static_cast<std::size_t>(item->data(CategoryColumn, kRowRole).toInt())];
        dead = dead || row.result.state == linkcheck::LinkState::Dead;
        moved = moved || row.result.state == linkcheck::LinkState::Moved;
    }
    m_delete->setEnabled(dead);
    m_replace->setEnabled(moved);
}
