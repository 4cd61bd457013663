#pragma once

#include <QColor>
#include <QTableView>

#include <functional>
#include <string>
#include <vector>

class TListModel;

// The report list of links: one row a link, its address as the caption and its description as
// the second column. Rows keep their own copies of the texts; the list is refilled as a whole.
class TListView : public QTableView
{
    Q_OBJECT

public:
    struct Row
    {
        std::string caption;
        std::string subItem;
    };
    // Called before a row is drawn with the background it would have; may change it.
    using TCustomDrawItemEvent = std::function<void(TListView* sender, int row, QColor& background)>;

    explicit TListView(QWidget* parent = nullptr);
    ~TListView() override;

    int Count() const;
    const std::string& Caption(int row) const;
    const std::string& SubItem(int row) const;
    void Clear();
    // Replaces every row at once.
    void SetRows(std::vector<Row> rows);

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
