#pragma once

#include "model/TTovTreeNodes.h"
#include "model/TreeControl.h"
#include "platform/Errors.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// A control that keeps the display states in maps and writes down what the collection told it.
class RecordingControl : public TreeControl
{
public:
    std::vector<std::string> events;
    std::vector<std::string> deleted;
    std::map<const TTovTreeNode*, std::set<TNodeState>> states;
    bool refuseInserts = false;
    int changeEventsSuspended = 0;
    // Runs for each deleted node, as a deletion handler of a window would.
    std::function<void(TTovTreeNode*)> onDeleted;

    void beginInsertNode(TTovTreeNode*, int) override
    {
        if (refuseInserts)
            throw EOutOfResources("Unable to insert an item");
    }
    void nodeDeleted(TTovTreeNode* node) override
    {
        deleted.push_back(node->Text());
        if (onDeleted)
            onDeleted(node);
    }
    void beginMoveNode(TTovTreeNode* node, TTovTreeNode* parent, int row) override
    {
        events.push_back("move " + node->Text() + " to " + (parent ? parent->Text() : "-") + ":" +
                         std::to_string(row));
        if (changeEventsSuspended == 0)
            events.push_back("change events were live during a move");
    }
    void expanded(TTovTreeNode* node) override { events.push_back("expanded " + node->Text()); }
    void collapsed(TTovTreeNode* node) override { events.push_back("collapsed " + node->Text()); }
    void suspendChangeEvents(bool suspend) override { changeEventsSuspended += suspend ? 1 : -1; }
    void updatesLocked(bool locked) override { events.push_back(locked ? "lock" : "unlock"); }

    bool nodeState(const TTovTreeNode* node, TNodeState state) const override
    {
        const auto it = states.find(node);
        return it != states.end() && it->second.count(state) > 0;
    }
    void setNodeState(TTovTreeNode* node, TNodeState state, bool on) override
    {
        if (on)
            states[node].insert(state);
        else
            states[node].erase(state);
    }
    bool isNodeVisible(const TTovTreeNode*) const override { return true; }
    TRect displayRect(const TTovTreeNode*, bool) const override { return {}; }
};
