/*
 * Turns what a drag carries into links or local files, and builds what a link dragged out of a
 * window carries. DroppedLinks first asks DroppedFiles and gives nothing when the drag holds
 * files. Otherwise it reads only the richest link format present, and every address passes through
 * addLink, which trims it, drops text that does not read as an address and stops at kMostLinks.
 * LinkDragData writes one address and title into the formats that DroppedLinks reads first.
 * TDropCatcher filters the events of watched widgets: it asks CanDrop on enter and move, calls
 * Drop on a drop, and starts drags from its one source widget through DragData.
 */
#include "main/LinkDrop.h"

#include "controls/QtText.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

namespace {

// Address and title lines in UTF-16. DroppedLinks reads this format first, and DroppedFiles treats
// its presence as a drag of links, not of files.
const QString kMozUrl = QStringLiteral("text/x-moz-url");
// The same address-and-title line pairs, read as UTF-8.
const QString kNetscapeUrl = QStringLiteral("_NETSCAPE_URL");

// No person drags more links at once; a text of more lines is no list of links.
constexpr qsizetype kMostLinks = 10000;

// Gives the text up to its first CR or LF, trimmed, or the whole text trimmed when it has no line
// break; "  Page\r\nmore" gives "Page".
QString firstLine(const QString& text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return (end < 0 ? text : text.left(end)).trimmed();
}

// An address as a person typed or copied it: with a scheme (other than file) or starting "www.".
bool readsAsAddress(const QString& text)
{
    // A space or tab means the text is a sentence or a list, not one address.
    if (text.isEmpty() || text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\t')))
        return false;
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return true;
    // StrictMode refuses text that holds characters an address may not carry unencoded. The "://"
    // test turns away text like "localhost:8080", which QUrl parses with the scheme "localhost".
    // isLocalFile turns away file: addresses, which DroppedFiles reads.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile() &&
           text.contains(QLatin1String("://"));
}

// Adds a link only while fewer than kMostLinks are listed and only when the trimmed text reads as
// an address; anything else is dropped without notice, and the title keeps only its first line.
void addLink(std::vector<TDroppedLink>& links, const QString& address, const QString& title)
{
    const QString trimmed = address.trimmed();
    if (links.size() < static_cast<std::size_t>(kMostLinks) && readsAsAddress(trimmed))
        links.push_back({fromQString(trimmed), fromQString(firstLine(title))});
}

// Lines of address and title, one after the other.
void addPairs(std::vector<TDroppedLink>& links, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size() && i < 2 * kMostLinks; i += 2)
        addLink(links, lines[i], i + 1 < lines.size() ? lines[i + 1] : QString());
}

} // namespace

// Only the first format found is read, so a drag offering several formats gives each link once.
std::vector<TDroppedLink> DroppedLinks(const QMimeData& data)
{
    std::vector<TDroppedLink> links;
    if (!DroppedFiles(data).empty())
        return links;
    if (data.hasFormat(kMozUrl)) {
        // UTF-16 in the machine's order, as Firefox writes it.
        const QByteArray bytes = data.data(kMozUrl);
        // bytes.size() / 2 leaves out an odd trailing byte.
        QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        // A leading byte order mark is removed so it does not become part of the first address.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // CR is removed so CRLF line ends split like LF ones; NUL characters, which belong to no
        // address, are removed as well.
        addPairs(links, text.remove(QLatin1Char('\r')).remove(QChar(0)));
    } else if (data.hasFormat(kNetscapeUrl)) {
        // CR is removed here too, so pairs split on LF alone.
        addPairs(links, QString::fromUtf8(data.data(kNetscapeUrl)).remove(QLatin1Char('\r')));
    } else if (data.hasUrls()) {
        // FullyEncoded gives the percent-encoded form, which the StrictMode parse in
        // readsAsAddress accepts.
        for (const QUrl& url : data.urls())
            addLink(links, url.toString(QUrl::FullyEncoded), QString());
    } else if (data.hasText()) {
        // Each line of plain text is tried on its own. At most kMostLinks lines are looked at,
        // however many of them read as addresses.
        const QStringList lines = data.text().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size() && i < kMostLinks; ++i)
            addLink(links, lines[i], QString());
    }
    return links;
}

// All or nothing: one address that is not a local file gives an empty list, so a mixed drag is
// read as links instead. A drag offering text/x-moz-url never gives files, even when its uri-list
// names local files.
std::vector<std::string> DroppedFiles(const QMimeData& data)
{
    std::vector<std::string> files;
    if (!data.hasUrls() || data.hasFormat(kMozUrl))
        return files;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(fromQString(url.toLocalFile()));
    }
    return files;
}

// Copies the four formats the program reads, and the source property, into a new object, so the
// data can still be read after the drag's own data is gone.
std::shared_ptr<QMimeData> CopyOfDrop(const QMimeData& data)
{
    auto copy = std::make_shared<QMimeData>();
    for (const QString& format :
         {kMozUrl, kNetscapeUrl, QStringLiteral("text/uri-list"), QStringLiteral("text/plain")})
        if (data.hasFormat(format))
            copy->setData(format, data.data(format));
    copy->setProperty("pelvorSource", data.property("pelvorSource"));
    return copy;
}

// Returns a new QMimeData that the caller owns until it hands it on, as TDropCatcher does by
// giving it to QDrag.
QMimeData* LinkDragData(std::string_view address, std::string_view description)
{
    auto* data = new QMimeData;
    const QString text = toQString(address);
    const QString title = firstLine(toQString(description));
    // A document's name is a file to the receiver; any other address is taken as typed.
    const QUrl url = QUrl::fromUserInput(text);
    data->setUrls({url});
    data->setText(text);
    // One address line and one title line: the pair layout that addPairs reads.
    const QString pair = url.toString(QUrl::FullyEncoded) + QLatin1Char('\n') + title;
    // The pair goes out as raw UTF-16 in this machine's byte order with no byte order mark, which
    // is the form DroppedLinks reads back.
    data->setData(kMozUrl, QByteArray(reinterpret_cast<const char*>(pair.utf16()), pair.size() * 2));
    data->setData(kNetscapeUrl, pair.toUtf8());
    return data;
}

// Installing the filter routes the widget's events through eventFilter. Only the last widget
// watched as a source starts drags.
void TDropCatcher::Watch(QWidget* target, bool dragSource)
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
    if (dragSource)
        m_source = target;
}

bool TDropCatcher::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    // Enter and move both ask CanDrop again, so the answer can change as the pointer moves over
    // the widget. Without a CanDrop nothing is taken. Returning true keeps the widget's own
    // handling from seeing the event.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const bool takes = CanDrop && CanDrop(widget, *drag->mimeData(), drag->position().toPoint());
        if (takes) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Copy is forced so that the source keeps what it dragged. The drop is accepted before
        // Drop runs, whatever Drop then does.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (Drop)
            Drop(widget, *drop->mimeData(), drop->position().toPoint());
        return true;
    }
    // Only a left press on the source arms a drag; a press of another button on it disarms one.
    case QEvent::MouseButtonPress:
        if (widget == m_source) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_pressed = mouse->button() == Qt::LeftButton;
            m_pressPoint = mouse->position().toPoint();
        }
        break;
    case QEvent::MouseButtonRelease:
        // A release anywhere disarms the drag, so a later move without a press starts nothing.
        m_pressed = false;
        break;
    case QEvent::MouseMove:
        // A drag starts once the pointer has moved at least the platform's drag distance from the
        // press, measured as a Manhattan length: with a distance of 10, a move of 6 right and 4
        // down starts it. m_dragging stops a move delivered during exec from starting a second
        // drag.
        if (widget == m_source && m_pressed && !m_dragging && DragData &&
            (static_cast<QMouseEvent*>(event)->position().toPoint() - m_pressPoint).manhattanLength() >=
                QApplication::startDragDistance()) {
            // The drag is disarmed first, so a DragData that gives nothing is not asked again on
            // every later move.
            m_pressed = false;
            QMimeData* data = DragData(m_pressPoint);
            if (!data)
                break;
            auto* drag = new QDrag(widget);
            drag->setMimeData(data);
            m_dragging = true;
            // exec runs until the drag ends, so m_dragging stays true for the whole drag.
            drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
