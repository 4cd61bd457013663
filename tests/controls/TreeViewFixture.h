/*
 * Builds, for each test, a shown and focused tree view that holds A (with A1, parent of A1a, and
 * A2) and the roots B and C, and records the selection-change and click events as strings. Tests
 * read and clear that log with takeLog, find the centre of a node's row with rowPoint, and compare
 * the model's contents against the flat string from rows. TearDown clears the handlers and image
 * lists because test lambdas capture locals by reference.
 */
#pragma once

#include "controls/TTovTreeView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// A shown tree: A (A1 (A1a), A2), B, C, and a log of the events it raised.
class TreeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An indent of 19 is the figure the look and rebuild tests compare row offsets and
        // Indent() against.
        view.resize(240, 300);
        view.SetIndent(19);
        a = nodes.AddChild(nullptr, "A");
        a1 = nodes.AddChild(a, "A1");
        a1a = nodes.AddChild(a1, "A1a");
        a2 = nodes.AddChild(a, "A2");
        b = nodes.AddChild(nullptr, "B");
        c = nodes.AddChild(nullptr, "C");
        // OnChanging logs first and then answers with allowChange, so a test refuses changes by
        // setting that field before it acts; a null node is logged as "-".
        view.OnChanging = [this](auto*, TTovTreeNode* node, bool& allow) {
            log.push_back("changing " + name(node));
            allow = allowChange;
        };
        view.OnChange = [this](auto*, TTovTreeNode* node) { log.push_back("change " + name(node)); };
        view.OnClick = [this](auto*) { log.push_back("click"); };
        view.show();
        // Activating the window, focusing the view and running one event pass let the view take
        // key presses and draw as focused before a test starts.
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QApplication::processEvents();
    }

    // Handlers may hold the test's locals, which are gone by now.
    void TearDown() override
    {
        view.OnChanging = nullptr;
        view.OnChange = nullptr;
        view.OnDeletion = nullptr;
        view.OnEditing = nullptr;
        view.OnEdited = nullptr;
        view.OnExpanding = nullptr;
        view.OnExpanded = nullptr;
        view.OnCollapsing = nullptr;
        view.OnCollapsed = nullptr;
        view.OnGetImageIndex = nullptr;
        view.OnGetSelectedIndex = nullptr;
        view.OnCompare = nullptr;
        view.OnClick = nullptr;
        view.OnStartDrag = nullptr;
        view.OnEndDrag = nullptr;
        view.OnCustomDraw = nullptr;
        view.OnCustomDrawItem = nullptr;
        view.OnAdvancedCustomDraw = nullptr;
        view.OnAdvancedCustomDrawItem = nullptr;
        view.OnKeyDown = nullptr;
        view.OnKeyUp = nullptr;
        view.OnKeyPress = nullptr;
        view.OnMouseDown = nullptr;
        view.OnMouseMove = nullptr;
        view.OnMouseUp = nullptr;
        view.OnEnter = nullptr;
        view.OnExit = nullptr;
        view.OnDragOver = nullptr;
        view.OnDragDrop = nullptr;
        view.OnContextPopup = nullptr;
        view.SetImages(nullptr);
        view.SetStateImages(nullptr);
    }

    static std::string name(const TTovTreeNode* node) { return node ? node->Text() : "-"; }

    QPoint rowPoint(const TTovTreeNode* node) const { return view.visualRect(view.indexOf(node)).center(); }

    // Returns the events gathered so far and leaves the log empty, so each check sees only the
    // events since the previous call.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    // The rows as the view's model reports them, in tree order with their depth.
    std::string rows(const QModelIndex& parent = {}, int depth = 0) const
    {
        std::string text;
        const QAbstractItemModel* model = view.model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            // Each index must report its own parent back, which checks the model's parent links as
            // well as its row counts.
            EXPECT_EQ(model->parent(index), parent);
            // Each row is its caption with one dot per depth level in front and a space after; for
            // the fixture's tree this gives "A .A1 ..A1a .A2 B C ".
            text += std::string(static_cast<std::size_t>(depth), '.') +
                    index.data().toString().toStdString() + " ";
            text += rows(index, depth + 1);
        }
        return text;
    }

    std::vector<std::string> log;
    bool allowChange = true;
    TTovTreeView view;
    // Bound to the view's own node collection; view is declared first, so it exists when this
    // reference is initialised.
    TTovTreeNodes& nodes = view.Items();
    TTovTreeNode *a, *a1, *a1a, *a2, *b, *c;
};
