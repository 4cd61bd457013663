#pragma once

#include "linkcheck/CollectionLinks.h"
#include "linkcheck/LinkResult.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TForm1;

// The answer of a link check: one row per link (category path, address, result, detail), dead
// links first, then moved ones; those two are ticked for the two commands of the window:
// delete the ticked dead links, and put the new address in place of each ticked moved one.
// Nothing in the collection changes but through these. The window follows the collection while
// it is open: a row goes when its link goes, a renamed category shows its new path, and a
// collection opened or begun anew in its place closes the window.
class LinkCheckResults : public QDialog
{
    Q_OBJECT

public:
    LinkCheckResults(TForm1* form, const std::vector<linkcheck::CollectionLink>& links,
                     const std::vector<linkcheck::LinkResult>& results);

    // Each returns how many links it changed, and says so above the list.
    int deleteDeadLinks();
    int replaceMovedAddresses();

    QTreeWidget* list() const { return m_list; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* replaceButton() const { return m_replace; }

private:
    struct Row
    {
        linkcheck::CollectionLink link;
        linkcheck::LinkResult result;
    };

    std::string resultText(const linkcheck::LinkResult& result) const;
    std::string detailText(const linkcheck::LinkResult& result) const;
    // The ticked rows of one state, taken out of the list.
    std::vector<Row> takeTicked(linkcheck::LinkState state);
    void collectionChanged();
    void updateButtons();
    void watchCollection();
    // Drops the rows whose link is gone and shows the others where they are now.
    void followCollection();

    TForm1* m_form;
    std::vector<Row> m_rows;
    QLabel* m_summary;
    QTreeWidget* m_list;
    QPushButton* m_delete;
    QPushButton* m_replace;
    QPushButton* m_close;
    // The newest version of any link list when the rows last followed the collection.
    std::uint64_t m_listsVersion = 0;
};
