/*
 * Connects change signals to callbacks whose connections have `receiver` as context, and wraps
 * each callback in ReportErrors.
 */
#include "main/CollectionWatch.h"

#include "controls/ApplicationError.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemModel>

void WatchCategories(QObject* receiver, QAbstractItemModel* tree, std::function<void()> changed)
{
    if (!tree)
        return;
    // One wrapped handler serves all six model signals, so each reaches `changed` the same way.
    const auto handler = ReportErrors(std::move(changed));
    QObject::connect(tree, &QAbstractItemModel::rowsInserted, receiver, handler);
    QObject::connect(tree, &QAbstractItemModel::rowsRemoved, receiver, handler);
    QObject::connect(tree, &QAbstractItemModel::rowsMoved, receiver, handler);
    QObject::connect(tree, &QAbstractItemModel::layoutChanged, receiver, handler);
    QObject::connect(tree, &QAbstractItemModel::modelReset, receiver, handler);
    QObject::connect(tree, &QAbstractItemModel::dataChanged, receiver, handler);
}

void WatchLinkLists(QObject* receiver, std::function<bool()> behind, std::function<void()> changed)
{
    // The dispatcher of the receiver's own thread is used, so the check runs in that thread's
    // event loop; with no dispatcher nothing is watched.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(receiver->thread());
    if (!dispatcher)
        return;
    // `behind` is polled each time the loop is about to wait, so a burst of link list changes
    // handled in one pass gives one call of `changed`.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, receiver,
                     ReportErrors([behind = std::move(behind), changed = std::move(changed)] {
                         if (behind())
                             changed();
                     }));
}
