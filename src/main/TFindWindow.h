#pragma once

#include "model/LinkSearch.h"
#include "ui_TFindWindow.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QTimer;
class TTovTreeNodes;
class QAbstractItemModel;
class TFoundLinksModel;

// The find window: links of the open collection whose address or description holds the typed
// words, listed as the user types, with their category path. It stays open beside the main
// window; choosing a link shows it there. It follows the collection: whenever a category or a
// link list changes, the text is looked for again.
class TFindWindow : public QDialog, public Ui::TFindWindow
{
    Q_OBJECT

public:
    // `tree` is the item model of the tree view that shows `nodes`: its changes tell the window
    // that categories came, went, moved or were renamed.
    TFindWindow(const TTovTreeNodes& nodes, QAbstractItemModel* tree, QWidget* parent = nullptr);
    ~TFindWindow() override;

    // At most this many links are listed.
    static constexpr std::size_t kListedLinks = 1000;

    // Takes the texts of a language: `text` gives the text of a key.
    void ApplyLanguage(const std::function<std::string(const char*)>& text);

    // Shows the window with its text selected, or brings it forward. The first time it is
    // shown it goes beside `owner` where the screen has room; after that it stays where the
    // user puts it.
    void ShowFind(const QWidget* owner = nullptr);

    // Looks for the text now, should anything wait; normally this runs once the typing stops
    // for an event-loop turn.
    void Search();
    // Whether a search for newer text or a changed collection is still to run.
    bool SearchPending() const;

    // The listed links, as many as the list shows.
    int FoundCount() const;
    TFoundLink Found(int row) const;
    // How many links match in all.
    std::size_t TotalFound() const { return m_total; }

    // Shows one listed link in the main window.
    void Choose(int row);
    std::function<void(const TTovTreeNode* category, int link)> OnChoose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void searchSoon();
    void watchCollection(QAbstractItemModel* tree);
    void collectionMayHaveChanged();
    bool inCollection(const TTovTreeNode* category) const;
    void showCount();

    const TTovTreeNodes& m_nodes;
    TLinkSearch m_search;
    TFoundLinksModel* m_model;
    QTimer* m_searchTimer;
    std::size_t m_total = 0;
    // The newest version of any link list when the list was last filled.
    std::uint64_t m_listsVersion = 0;
    std::string m_foundText;
    std::string m_foundFirstText;
    bool m_placed = false;
};
