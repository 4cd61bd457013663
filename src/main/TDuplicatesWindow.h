#pragma once

#include "model/LinkDuplicates.h"
#include "ui_TDuplicatesWindow.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QTimer;
class TDuplicateLinksModel;
class TTovTreeNodes;

// The duplicates window: every group of links of the open collection that are the same link
// however each was spelled, a group's links one under the other with their category path,
// address and first line of description. Show selects the current link in the main window;
// Delete deletes the chosen links. Like the find window it stays open beside the main window
// and follows the collection: whenever a category or a link list changes, the groups are
// looked for again.
class TDuplicatesWindow : public QDialog, public Ui::TDuplicatesWindow
{
    Q_OBJECT

public:
    // `tree` is the item model of the tree view that shows `nodes`.
    TDuplicatesWindow(TTovTreeNodes& nodes, QAbstractItemModel* tree, QWidget* parent = nullptr);
    ~TDuplicatesWindow() override;

    void ApplyLanguage(const std::function<std::string(const char*)>& text);

    // Shows the window, or brings it forward; the first time beside `owner` where the screen has
    // room, as the find window.
    void ShowDuplicates(const QWidget* owner = nullptr);

    // Looks for the groups now, should a change of the collection wait to be followed.
    void Search();
    bool SearchPending() const;

    const std::vector<TDuplicateGroup>& Groups() const { return m_groups; }
    // The listed links, group after group.
    int RowCount() const;
    TLinkPlace Link(int row) const;

    // Shows the link of a row in the main window.
    void Choose(int row);
    std::function<void(const TTovTreeNode* category, int link)> OnChoose;
    // Deletes the links of the rows, after asking; true when it deleted.
    bool DeleteRows(const std::vector<int>& rows);
    // Asks whether to delete the links and deletes them when told yes; true when it deleted.
    // Set by the main window, which owns the question and the deletion.
    std::function<bool(const std::vector<TLinkPlace>& links)> OnDelete;

    // The chosen rows, in order.
    std::vector<int> ChosenRows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void searchSoon();
    void watchCollection(QAbstractItemModel* tree);
    void showCount();
    void updateButtons();
    bool current(const TLinkPlace& place) const;

    TTovTreeNodes& m_nodes;
    TDuplicateLinksModel* m_model;
    QTimer* m_searchTimer;
    std::vector<TDuplicateGroup> m_groups;
    std::uint64_t m_listsVersion = 0;
    std::string m_countText;
    bool m_placed = false;
    std::string m_noneText;
};
