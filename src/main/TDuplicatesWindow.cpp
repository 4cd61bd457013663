/*
 * A non-modal window listing the groups of duplicate links that FindDuplicateLinks finds, one
 * table row per link with its category path, address and first description line. Changes to
 * categories or link lists restart a single-shot timer with no interval, so many changes in one
 * pass of the event loop lead to one Search. Search rebuilds the rows and brings back the
 * selection by link place. Show, double-click and Delete bring the list up to date, check that
 * each link still exists and then hand it to OnChoose or OnDelete. Hiding drops every row.
 */
#include "main/TDuplicatesWindow.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "controls/WindowPlace.h"
#include "main/CollectionWatch.h"
#include "model/CategoryPath.h"
#include "model/LinkSearch.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <array>

// The listed links, group after group: category path, address and first line of the
// description, made when the list is filled. Every other group is shaded, so that where one
// group ends and the next begins shows at a glance.
class TDuplicateLinksModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // One listed link: its place, the index of its group, which is used for shading, and the three
    // column texts.
    struct Row
    {
        TLinkPlace link;
        // Index into m_groups; odd groups are shaded.
        int group = 0;
        std::array<QString, 3> texts;
    };

    // A reset rather than row inserts, so views drop their selection and current index; Search
    // restores both.
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // No bounds check here: callers pass indices below rowCount.
    const Row& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    void setCaption(int column, const QString& caption)
    {
        m_captions[static_cast<std::size_t>(column)] = caption;
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }
    // data reads the shade on each paint, so it must be set before rows show.
    void setShade(const QColor& shade) { m_shade = shade; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table, so no index has children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Groups 1, 3, 5 and so on get the shade; even groups keep the view's default background.
        if (role == Qt::BackgroundRole)
            return row(index.row()).group % 2 ? QVariant(m_shade) : QVariant();
        // Tooltips give the cell's own text, so a cut-off address can be read in full.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        return row(index.row()).texts[static_cast<std::size_t>(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2)
            return {};
        return m_captions[static_cast<std::size_t>(section)];
    }

private:
    std::vector<Row> m_rows;
    std::array<QString, 3> m_captions;
    QColor m_shade;
};

// The window keeps a reference to nodes, which must live as long as the window does.
TDuplicatesWindow::TDuplicatesWindow(TTovTreeNodes& nodes, QAbstractItemModel* tree, QWidget* parent)
    : QDialog(parent), m_nodes(nodes), m_model(new TDuplicateLinksModel(this)),
      m_searchTimer(new QTimer(this))
{
    setupUi(this);
    // Non-modal, so the main window stays usable while the list is open.
    setModal(false);
    // The palette's alternate base colour shades the odd groups.
    m_model->setShade(palette().color(QPalette::AlternateBase));
    lvDuplicates->setModel(m_model);
    lvDuplicates->header()->setStretchLastSection(true);
    lvDuplicates->header()->resizeSection(0, 150);
    lvDuplicates->header()->resizeSection(1, 260);
    m_searchTimer->setSingleShot(true);
    // An interval of 0 fires once control returns to the event loop. Restarting the timer while it
    // is active delays it again, so a burst of changes gives one Search.
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, this, ReportErrors([this] { Search(); }));
    connect(lvDuplicates, &QAbstractItemView::doubleClicked, this,
            ReportErrors([this](const QModelIndex& index) { Choose(index.row()); }));
    connect(bShow, &QPushButton::clicked, this, ReportErrors([this] {
                const QModelIndex index = lvDuplicates->currentIndex();
                // With no current row, Choose gets -1 and still brings the list up to date.
                Choose(index.isValid() ? index.row() : -1);
            }));
    connect(bDelete, &QPushButton::clicked, this, ReportErrors([this] { DeleteRows(ChosenRows()); }));
    connect(lvDuplicates->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateButtons(); });
    connect(lvDuplicates->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateButtons(); });
    // Connected to the reset too, so the buttons follow a reset of the rows as well as changes of
    // selection.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    watchCollection(tree);
    updateButtons();
}

TDuplicatesWindow::~TDuplicatesWindow() = default;

void TDuplicatesWindow::ApplyLanguage(const std::function<std::string(const char*)>& text)
{
    setWindowTitle(toQString(text("DuplicatesTitle")));
    bShow->setText(toQString(text("DuplicatesShow")));
    bDelete->setText(toQString(text("DuplicatesDelete")));
    m_model->setCaption(0, toQString(text("Category")));
    m_model->setCaption(1, toQString(text("URL")));
    m_model->setCaption(2, toQString(text("Description")));
    // Kept as templates; showCount fills in the numbers.
    m_countText = text("DuplicatesCount");
    m_noneText = text("DuplicatesNone");
    showCount();
}

void TDuplicatesWindow::ShowDuplicates(const QWidget* owner)
{
    // The window is placed beside the owner only the first time it appears while the owner is
    // visible; after that it stays where it was last left.
    if (!m_placed && !isVisible() && owner && owner->isVisible()) {
        MoveBeside(this, owner);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    lvDuplicates->setFocus();
}

void TDuplicatesWindow::watchCollection(QAbstractItemModel* tree)
{
    // Category changes always ask for a search, and searchSoon ignores them while the window is
    // hidden.
    WatchCategories(this, tree, [this] { searchSoon(); });
    // Link-list changes count only while the window is visible and the global list version differs
    // from the one the last Search saw.
    WatchLinkLists(
        this, [this] { return isVisible() && m_listsVersion != TStringList::LastVersion(); },
        [this] { searchSoon(); });
}

void TDuplicatesWindow::searchSoon()
{
    // While hidden nothing is scheduled; showEvent searches anyway.
    if (isVisible())
        m_searchTimer->start();
}

bool TDuplicatesWindow::SearchPending() const
{
    return m_searchTimer->isActive();
}

void TDuplicatesWindow::Search()
{
    // Stopped so that a search asked for before this one does not run again right after it.
    m_searchTimer->stop();
    // Remembered so that Choose, DeleteRows and the list watch can tell whether the lists have
    // changed since.
    m_listsVersion = TStringList::LastVersion();
    // The rows chosen before stay chosen where their links are still listed.
    std::vector<TLinkPlace> chosen;
    for (const int row : ChosenRows())
        chosen.push_back(Link(row));
    const QModelIndex currentIndex = lvDuplicates->currentIndex();
    // No category stands for no current link.
    const TLinkPlace currentLink = currentIndex.isValid() ? Link(currentIndex.row()) : TLinkPlace{};

    m_groups = FindDuplicateLinks(m_nodes);
    std::vector<TDuplicateLinksModel::Row> rows;
    // The path is looked up once per run of links in the same category rather than once per link.
    const TTovTreeNode* category = nullptr;
    QString path;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        for (const TLinkPlace& place : m_groups[g]) {
            if (place.category != category) {
                category = place.category;
                path = toQString(CategoryPath(category));
            }
            const TStringList& descriptions = category->LinkDescriptions();
            rows.push_back(
                {place,
                 static_cast<int>(g),
                 {path, toQString(category->LinkAddresses()[place.link]),
                  place.link < descriptions.Count() ? toQString(FirstLine(descriptions[place.link]))
                                                    : QString()}});
        }
    }
    m_model->setRows(std::move(rows));

    QItemSelection selection;
    // Rows whose link was chosen before are chosen again, and the current row follows its link
    // without changing the selection.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TLinkPlace place = m_model->row(row).link;
        if (std::find(chosen.begin(), chosen.end(), place) != chosen.end())
            selection.select(m_model->index(row, 0), m_model->index(row, 2));
        if (currentLink.category && place == currentLink)
            lvDuplicates->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                            QItemSelectionModel::NoUpdate);
    }
    // ClearAndSelect replaces the whole selection, so links that have left the list are no longer
    // chosen.
    lvDuplicates->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    showCount();
    updateButtons();
}

void TDuplicatesWindow::showCount()
{
    if (m_groups.empty()) {
        stCount->setText(toQString(m_noneText));
        return;
    }
    std::size_t links = 0;
    for (const TDuplicateGroup& group : m_groups)
        links += group.size();
    // formatMessage is applied twice, first with the number of groups, then with the total number
    // of links: 3 groups of 2 links pass 3 and then 6.
    stCount->setText(toQString(formatMessage(
        formatMessage(m_countText, static_cast<long long>(m_groups.size())), static_cast<long long>(links))));
}

void TDuplicatesWindow::updateButtons()
{
    // Show needs a current row and Delete needs a selection; the two can differ.
    bShow->setEnabled(lvDuplicates->currentIndex().isValid());
    bDelete->setEnabled(lvDuplicates->selectionModel()->hasSelection());
}

int TDuplicatesWindow::RowCount() const
{
    return m_model->rowCount();
}

TLinkPlace TDuplicatesWindow::Link(int row) const
{
    return m_model->row(row).link;
}

std::vector<int> TDuplicatesWindow::ChosenRows() const
{
    std::vector<int> rows;
    // One index per fully selected row, sorted so that callers get the rows in list order.
    for (const QModelIndex& index : lvDuplicates->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Whether the place still names a link: its category is still among the nodes and its index is
// below that category's count. Pointers are only compared until a match is found, so a category
// that has gone is never read.
bool TDuplicatesWindow::current(const TLinkPlace& place) const
{
    for (const TTovTreeNode* node = m_nodes.GetFirstNode(); node; node = node->GetNext())
        if (node == place.category)
            return place.link < node->LinkAddresses().Count();
    return false;
}

void TDuplicatesWindow::Choose(int row)
{
    // A change the list has not followed yet is followed first.
    if (m_searchTimer->isActive() || m_listsVersion != TStringList::LastVersion())
        Search();
    // Row indices refer to the list as it stands after that search, which may have fewer rows.
    if (row < 0 || row >= RowCount())
        return;
    const TLinkPlace place = Link(row);
    // A link that has gone since the list was made is not handed on.
    if (current(place) && OnChoose)
        OnChoose(place.category, place.link);
}

bool TDuplicatesWindow::DeleteRows(const std::vector<int>& rows)
{
    // The list is brought up to date first, as in Choose.
    if (m_searchTimer->isActive() || m_listsVersion != TStringList::LastVersion())
        Search();
    std::vector<TLinkPlace> links;
    for (const int row : rows)
        if (row >= 0 && row < RowCount() && current(Link(row)))
            links.push_back(Link(row));
    // Returns false and changes nothing when no link is left, there is no OnDelete, or OnDelete
    // declines. After a delete the list is searched again at once, so the deleted links leave it.
    if (links.empty() || !OnDelete || !OnDelete(links))
        return false;
    Search();
    return true;
}

void TDuplicatesWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Every show searches at once, because searchSoon does nothing while the window is hidden.
    Search();
}

void TDuplicatesWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Closed, the window keeps no links that may go.
    m_searchTimer->stop();
    m_groups.clear();
    m_model->setRows({});
}
