/*
 * Keeps the find window's list of matching links in step with the typed text and with the
 * collection. Typing, or a change to the categories or link lists, starts a zero-interval
 * single-shot timer, and its timeout runs Search. Search asks m_search for at most kListedLinks
 * matches, turns them into rows of ready-made texts for TFoundLinksModel, and updates the count
 * line. Choose re-runs a pending or outdated search before it trusts a row, then hands the link to
 * OnChoose. Hiding the window empties the list and makes m_search forget, and showing it searches
 * again.
 */
#include "main/TFindWindow.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "controls/ToolTipText.h"
#include "controls/WindowPlace.h"
#include "main/CollectionWatch.h"
#include "model/CategoryPath.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

#include <array>
#include <vector>

// The listed links: category path, address and first line of the description. The texts are
// made when the list is filled, so painting and scrolling never touch the collection.
class TFoundLinksModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // One listed link and its three column texts: category path, address and first description
    // line, in column order.
    struct Row
    {
        TFoundLink link;
        std::array<QString, 3> texts;
    };

    // A full reset rather than row inserts, since each search replaces the whole list.
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const Row& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    void setCaption(int column, const QString& caption)
    {
        m_captions[static_cast<std::size_t>(column)] = caption;
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        // Tooltips show the same cell text, shortened by ShortToolTip; any other role gets an
        // empty value.
        const QString& text = row(index.row()).texts[static_cast<std::size_t>(index.column())];
        return role == Qt::ToolTipRole ? ShortToolTip(text) : text;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only sections 0 to 2 exist, matching the three captions that ApplyLanguage sets.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2)
            return {};
        return m_captions[static_cast<std::size_t>(section)];
    }

private:
    std::vector<Row> m_rows;
    std::array<QString, 3> m_captions;
};

TFindWindow::TFindWindow(const TTovTreeNodes& nodes, QAbstractItemModel* tree, QWidget* parent)
    : QDialog(parent), m_nodes(nodes), m_model(new TFoundLinksModel(this)), m_searchTimer(new QTimer(this))
{
    setupUi(this);
    setModal(false);
    lvFound->setModel(m_model);
    lvFound->header()->setStretchLastSection(true);
    lvFound->header()->resizeSection(0, 150);
    lvFound->header()->resizeSection(1, 260);
    // Keys typed while a search runs are all taken before the next search starts, so the
    // search that follows is always for the newest text.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, this, ReportErrors([this] { Search(); }));
    connect(eFind, &QLineEdit::textChanged, this, &TFindWindow::searchSoon);
    connect(lvFound, &QAbstractItemView::doubleClicked, this,
            ReportErrors([this](const QModelIndex& index) { Choose(index.row()); }));
    // Both the text field and the list send their key presses through eventFilter, so Enter
    // chooses a link from either one.
    eFind->installEventFilter(this);
    lvFound->installEventFilter(this);
    watchCollection(tree);
}

TFindWindow::~TFindWindow() = default;

void TFindWindow::ApplyLanguage(const std::function<std::string(const char*)>& text)
{
    setWindowTitle(toQString(text("FindTitle")));
    lFind->setText(toQString(text("FindWhat")));
    m_model->setCaption(0, toQString(text("Category")));
    m_model->setCaption(1, toQString(text("URL")));
    m_model->setCaption(2, toQString(text("Description")));
    m_foundText = text("FoundLinks");
    m_foundFirstText = text("FoundFirstLinks");
    showCount();
}

void TFindWindow::ShowFind(const QWidget* owner)
{
    if (!m_placed && !isVisible() && owner && owner->isVisible()) {
        MoveBeside(this, owner);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    eFind->setFocus();
    eFind->selectAll();
}

void TFindWindow::watchCollection(QAbstractItemModel* tree)
{
    WatchCategories(this, tree, [this] { collectionMayHaveChanged(); });
    // The link-list watch fires only while the window is shown and some list is newer than the one
    // this list was filled from.
    WatchLinkLists(
        this, [this] { return isVisible() && m_listsVersion != TStringList::LastVersion(); },
        [this] { collectionMayHaveChanged(); });
}

void TFindWindow::collectionMayHaveChanged()
{
    if (isVisible())
        searchSoon();
}

void TFindWindow::searchSoon()
{
    // Nothing may choose a listed link of an older collection; the list is filled anew before
    // the next event is handled that could.
    m_searchTimer->start();
}

void TFindWindow::Search()
{
    m_searchTimer->stop();
    // The version is recorded before the search, so Choose can tell whether a later change made
    // these rows outdated.
    m_listsVersion = TStringList::LastVersion();
    const TLinkSearchResult result = m_search.Find(m_nodes, fromQString(eFind->text()), kListedLinks);
    std::vector<TFoundLinksModel::Row> rows;
    rows.reserve(result.links.size());
    // The path is rebuilt only when the category changes from the previous match, so a run of
    // matches in one category builds it once.
    const TTovTreeNode* category = nullptr;
    QString path;
    for (const TFoundLink& found : result.links) {
        if (found.category != category) {
            category = found.category;
            path = toQString(CategoryPath(category));
        }
        const TStringList& descriptions = category->LinkDescriptions();
        // A link may have no description entry, because the description list can be shorter than
        // the address list; that cell is then left empty.
        rows.push_back({found,
                        {path, toQString(category->LinkAddresses()[found.link]),
                         found.link < descriptions.Count() ? toQString(FirstLine(descriptions[found.link]))
                                                           : QString()}});
    }
    m_model->setRows(std::move(rows));
    m_total = result.total;
    // The first match becomes current, so Enter right after typing chooses it.
    if (m_model->rowCount() > 0)
        lvFound->setCurrentIndex(m_model->index(0, 0));
    showCount();
}

bool TFindWindow::SearchPending() const
{
    return m_searchTimer->isActive();
}

void TFindWindow::showCount()
{
    // Text that is empty or only spaces shows no count at all.
    if (eFind->text().trimmed().isEmpty()) {
        stFound->clear();
        return;
    }
    // Example: 1500 matches uses the "first links" text, filled first with 1500 and then with
    // 1000; 40 matches uses the plain text filled with 40.
    std::string text = formatMessage(m_total > kListedLinks ? m_foundFirstText : m_foundText,
                                     static_cast<long long>(m_total));
    if (m_total > kListedLinks)
        text = formatMessage(text, static_cast<long long>(kListedLinks));
    stFound->setText(toQString(text));
}

int TFindWindow::FoundCount() const
{
    return m_model->rowCount();
}

TFoundLink TFindWindow::Found(int row) const
{
    return m_model->row(row).link;
}

bool TFindWindow::inCollection(const TTovTreeNode* category) const
{
    // Compares pointers only, so a category that has since been deleted is never dereferenced
    // here.
    for (const TTovTreeNode* node = m_nodes.GetFirstNode(); node; node = node->GetNext())
        if (node == category)
            return true;
    return false;
}

void TFindWindow::Choose(int row)
{
    // A change the list has not followed yet is followed first, and the row then stands for
    // whatever link the new list shows there.
    if (m_searchTimer->isActive() || m_listsVersion != TStringList::LastVersion())
        Search();
    // The row is checked after the search above, because that search may have shortened the list.
    if (row < 0 || row >= FoundCount())
        return;
    const TFoundLink found = Found(row);
    // Also checks that the link index still falls within its category's addresses.
    if (!inCollection(found.category) || found.link >= found.category->LinkAddresses().Count())
        return;
    if (OnChoose)
        OnChoose(found.category, found.link);
}

bool TFindWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // When no row is current, Enter and the arrow keys start from row 0.
    const int current = lvFound->currentIndex().isValid() ? lvFound->currentIndex().row() : 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose(current);
        return true;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // From the text field the arrows go on into the list.
        if (watched == eFind && FoundCount() > 0) {
            lvFound->setFocus();
            lvFound->setCurrentIndex(m_model->index(current, 0));
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFindWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Search();
}

void TFindWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Closed, the window keeps its text but not the folded collection nor links that may go.
    m_searchTimer->stop();
    // Rows refer to categories that may be deleted while the window is hidden, so none are kept.
    m_model->setRows({});
    m_total = 0;
    m_search.Forget();
}
