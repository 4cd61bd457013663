#pragma once

#include <QColor>
#include <QTableView>

#include <functional>
#include <string>

class TListModel;
class TTovTreeNode;

// The report list of links: one row a link of one category, its address as the caption and its
// description as the second column. The rows are read from the category's two lists as they
// are drawn, so showing a category costs the same whatever its size. Whoever changes the shown
// category's links calls Refresh (or SetCategory) afterwards; until then the list shows the
// rows it had, and a row whose link has gone reads as empty.
class TListView : public QTableView
{
    Q_OBJECT

public:
    // Called before a row is drawn with the background it would have; may change it.
    using TCustomDrawItemEvent = std::function<void(TListView* sender, int row, QColor& background)>;

    explicit TListView(QWidget* parent = nullptr);
    ~TListView() override;

    // Shows the links of `category`, none for nullptr. The category must stay alive while it is
    // shown: whoever deletes it shows another one (or none) first.
    void SetCategory(const TTovTreeNode* category);
    const TTovTreeNode* Category() const;
    // Reads the shown category's links again after they changed; no row is selected after it.
    void Refresh();
    // Whether the rows shown are those of the category's lists as they stand.
    bool InStep() const;
    // Shows no category.
    void Clear();

    // The link a row shows, -1 for a row outside the list; and the row that shows a link.
    // Every command that turns a row into a link, or a link into a row, asks these.
    int LinkOfRow(int row) const;
    int RowOfLink(int link) const;
    // The link of the selected row, -1 for none.
    int SelectedLink() const { return LinkOfRow(ItemIndex()); }

    int Count() const;
    // The texts of a row; a row outside the list raises std::out_of_range.
    std::string Caption(int row) const;
    std::string SubItem(int row) const;

    // The selected row, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int row);

    QString ColumnCaption(int column) const;
    void SetColumnCaption(int column, const QString& caption);

    // The background the row is drawn with.
    QColor RowBackground(int row) const;
    // The row under the mouse, drawn underlined; -1 for none.
    int HotItem() const;

    TCustomDrawItemEvent OnCustomDrawItem;
    std::function<void(TListView* sender)> OnDblClick;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHotItem(int row);

    TListModel* m_model;
    // The address column's part of the list's width.
    double m_addressShare = 0.6;
    bool m_sizingColumns = false;
};
