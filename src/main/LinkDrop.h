#pragma once

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QWidget;

// Links and files that other programs drag onto the main window, and links dragged out of it.

// A link a browser drags: its address and, where the format carries one, the page's title.
struct TDroppedLink
{
    std::string address;
    std::string title;
};

// The links of a drag, in the richest form it offers: Firefox's text/x-moz-url (addresses with
// titles), _NETSCAPE_URL, text/uri-list, else the lines of plain text that read as addresses.
// On X11, Qt reports Firefox's text/x-moz-url as text/uri-list without the titles; the titles
// come from _NETSCAPE_URL there. Local files are not links here; nor is anything when the drag holds files (see DroppedFiles).
std::vector<TDroppedLink> DroppedLinks(const QMimeData& data);

// The local files of a drag (from a file manager), when all of its addresses are files.
std::vector<std::string> DroppedFiles(const QMimeData& data);

// The formats of a drop that the program reads, kept after the drop has ended.
std::shared_ptr<QMimeData> CopyOfDrop(const QMimeData& data);

// What a link dragged out of the window carries: text/uri-list and text/plain, and the first
// line of its description as the title in Firefox's and Netscape's formats.
QMimeData* LinkDragData(std::string_view address, std::string_view description);

// Watches widgets for drags that enter and drops: `CanDrop` says whether a drop at a point of
// the widget would be taken, `Drop` takes it. On a drag source, a press and a move of the mouse
// past the drag distance start a drag of what `DragData` gives for the pressed point.
class TDropCatcher : public QObject
{
public:
    using QObject::QObject;

    std::function<bool(QWidget* target, const QMimeData& data, QPoint point)> CanDrop;
    std::function<void(QWidget* target, const QMimeData& data, QPoint point)> Drop;
    std::function<QMimeData*(QPoint point)> DragData;

    // `target` takes drops; with `dragSource`, drags start from it too.
    void Watch(QWidget* target, bool dragSource = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_source = nullptr;
    QPoint m_pressPoint;
    bool m_pressed = false;
    bool m_dragging = false;
};
