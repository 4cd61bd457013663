/*
 * Shows a category's links in a two-column table view through a private model. The model holds
 * only the category pointer, the row count and the two lists' versions taken at the last reset,
 * and fetches each cell's text from the category when it is drawn. SetCategory, Refresh and Clear
 * all go through the model's show, which resets the model. InStep compares the stored count and
 * versions with the category's current ones. The row under the mouse is tracked by mouse, leave
 * and hide events and drawn underlined through the font role. The address column's share of the
 * width is kept across resizes.
 */
#include "controls/TListView.h"

#include "controls/QtText.h"
#include "controls/ToolTipText.h"
#include "model/TTovTreeNode.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <stdexcept>

// The rows of one category's links, read from its lists when asked. The number of rows is the
// one taken at the last reset, as the view's own bookkeeping has it; a row past the lists' end
// (they shrank and the view has not been refreshed yet) reads as empty.
class TListModel : public QAbstractTableModel
{
public:
    explicit TListModel(TListView* view) : QAbstractTableModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    // The texts of a row's link; empty for a row without one.
    std::string_view address(int row) const
    {
        const int link = m_view->LinkOfRow(row);
        // Bounded by the category's current LinkCount rather than the stored row count, because
        // rows can outlast links that were removed.
        return link >= 0 && link < category->LinkCount() ? category->LinkAddress(link) : std::string_view();
    }
    std::string_view description(int row) const
    {
        const int link = m_view->LinkOfRow(row);
        return link >= 0 && link < category->LinkCount() ? category->LinkDescription(link)
                                                         : std::string_view();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Bounded by the stored count, matching what rowCount reported to the view.
        if (!index.isValid() || index.row() >= rows)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return toQString(index.column() == 0 ? address(index.row()) : description(index.row()));
        case Qt::ToolTipRole:
            return ShortToolTip(
                toQString(index.column() == 0 ? address(index.row()) : description(index.row())));
        case Qt::BackgroundRole:
            // Asked of the view for every cell, so OnCustomDrawItem runs once per cell each time
            // the row's cells are drawn.
            return m_view->RowBackground(index.row());
        case Qt::FontRole:
            if (index.row() == hotRow) {
                QFont font = m_view->font();
                font.setUnderline(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the two horizontal sections have captions; anything else gives an empty variant.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
            return captions[section];
        return {};
    }

    void show(const TTovTreeNode* shown)
    {
        // The reset brackets the state change so the view drops its cached row count and
        // selection; without it, the view would keep the old rows.
        beginResetModel();
        category = shown;
        rows = shown ? shown->LinkCount() : 0;
        // Stored only for inStep to compare against later; a null category stores zeros.
        addressesVersion = shown ? shown->LinkAddresses().Version() : 0;
        descriptionsVersion = shown ? shown->LinkDescriptions().Version() : 0;
        hotRow = -1;
        endResetModel();
    }

    bool inStep() const
    {
        // With no category shown, the rows are always in step.
        return !category ||
               (rows == category->LinkCount() && addressesVersion == category->LinkAddresses().Version() &&
                descriptionsVersion == category->LinkDescriptions().Version());
    }

    void setCaption(int column, const QString& caption)
    {
        captions[column] = caption;
        // Without this signal, the header would keep drawing the old caption.
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }

    void setHot(int row)
    {
        const int old = hotRow;
        hotRow = row;
        // The range checks keep an invalid index from being signalled when the old or new row lies
        // outside the current rows.
        if (old >= 0 && old < rowCount())
            Q_EMIT dataChanged(index(old, 0), index(old, 1), {Qt::FontRole});
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, 1), {Qt::FontRole});
    }

    const TTovTreeNode* category = nullptr;
    int rows = 0;
    std::uint64_t addressesVersion = 0;
    std::uint64_t descriptionsVersion = 0;
    QString captions[2];
    int hotRow = -1;

private:
    TListView* m_view;
};

TListView::TListView(QWidget* parent) : QTableView(parent), m_model(new TListModel(this))
{
    setModel(m_model);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setMouseTracking(true);
    // Every row is as high as the next: a category of a million links costs the header no
    // measuring, only its count.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed at the font's line height plus 4, so the row count alone gives the view its total
    // height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // The address takes the larger share of the width, the description the rest; a column
    // that the user widens keeps its new share as the list grows or shrinks.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Ignored while resizeEvent sets the width itself, and for a zero-width viewport, which
        // would divide by zero. For example, dragging the address column to 300 in a 400-wide
        // viewport stores 0.75, clamped to 0.1..0.9.
        if (section == 0 && !m_sizingColumns && viewport()->width() > 0)
            m_addressShare = std::clamp(double(size) / viewport()->width(), 0.1, 0.9);
    });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::Light);
    viewport()->setCursor(Qt::ArrowCursor);
}

TListView::~TListView() = default;

void TListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    m_sizingColumns = true;
    // For example, a 500-wide viewport with a share of 0.6 gives 300; the flag keeps the handler
    // from recomputing the share from this rounded width.
    setColumnWidth(0, static_cast<int>(viewport()->width() * m_addressShare));
    m_sizingColumns = false;
}

void TListView::SetCategory(const TTovTreeNode* category)
{
    m_model->show(category);
}

const TTovTreeNode* TListView::Category() const
{
    return m_model->category;
}

void TListView::Refresh()
{
    // Re-showing the same pointer resets the model, taking the new count and versions and dropping
    // the selection.
    SetCategory(m_model->category);
}

bool TListView::InStep() const
{
    return m_model->inStep();
}

void TListView::Clear()
{
    SetCategory(nullptr);
}

// Rows show the links in the category's own order.
int TListView::LinkOfRow(int row) const
{
    // Rows and links share positions; any other order would change only this pair.
    return row >= 0 && row < Count() ? row : -1;
}

int TListView::RowOfLink(int link) const
{
    return link >= 0 && link < Count() ? link : -1;
}

int TListView::Count() const
{
    return m_model->rows;
}

std::string TListView::Caption(int row) const
{
    if (row < 0 || row >= Count())
        throw std::out_of_range("list row");
    return std::string(m_model->address(row));
}

std::string TListView::SubItem(int row) const
{
    if (row < 0 || row >= Count())
        throw std::out_of_range("list row");
    return std::string(m_model->description(row));
}

int TListView::ItemIndex() const
{
    // Single selection allows at most one row, so the first selected row is the only one.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TListView::SetItemIndex(int row)
{
    if (row < 0 || row >= Count()) {
        clearSelection();
        return;
    }
    selectRow(row);
}

QString TListView::ColumnCaption(int column) const
{
    // Read through the model, so a column outside 0..1 gives an empty string.
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TListView::SetColumnCaption(int column, const QString& caption)
{
    if (column >= 0 && column < 2)
        m_model->setCaption(column, caption);
}

QColor TListView::RowBackground(int row) const
{
    // Starts from the same palette role the view's background uses.
    QColor background = palette().color(QPalette::Light);
    if (OnCustomDrawItem)
        OnCustomDrawItem(const_cast<TListView*>(this), row, background);
    return background;
}

int TListView::HotItem() const
{
    return m_model->hotRow;
}

void TListView::setHotItem(int row)
{
    // Returning early avoids font-role repaints and a cursor reset on every mouse move within the
    // same row.
    if (row == m_model->hotRow)
        return;
    m_model->setHot(row);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TListView::mouseMoveEvent(QMouseEvent* event)
{
    // Off the rows, indexAt gives an invalid index whose row is -1, which clears the hot row.
    setHotItem(indexAt(event->position().toPoint()).row());
    QTableView::mouseMoveEvent(event);
}

void TListView::leaveEvent(QEvent* event)
{
    setHotItem(-1);
    QTableView::leaveEvent(event);
}

void TListView::hideEvent(QHideEvent* event)
{
    // A window hidden under the pointer gets no leave event.
    setHotItem(-1);
    QTableView::hideEvent(event);
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The base class handles the double click first; the handler fires only for the left button.
    if (OnDblClick && event->button() == Qt::LeftButton)
        OnDblClick(this);
}
