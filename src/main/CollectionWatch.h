#pragma once

#include <functional>

class QAbstractItemModel;
class QObject;

// The windows that list parts of the collection (find, duplicates, link check results) follow
// it through two signs: every change of the categories' structure or captions reaches the tree's
// item model, and every change of a link list advances the lists' version.

// Calls `changed` at each change of the categories that reaches `tree`, for as long as
// `receiver` lives.
void WatchCategories(QObject* receiver, QAbstractItemModel* tree, std::function<void()> changed);

// Calls `changed` when the program is about to wait and `behind` says a link list changed since
// the window last followed them, for as long as `receiver` lives.
void WatchLinkLists(QObject* receiver, std::function<bool()> behind, std::function<void()> changed);
