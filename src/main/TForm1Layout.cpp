#include "main/TForm1.h"

#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include <algorithm>
#include <utility>

// The window's client area and its place on the screen. It opens at the designed size in the
// middle of the screen; the user may make it larger: the tree grows in height, the link list
// in both directions, and the splitter between them moves. Size, place, the maximised state and
// the splitter are kept in the settings key for the next start.

namespace {

// The designed client area, the least the window takes.
constexpr QSize kClientArea(587, 259);
// The tree's column: the tree itself 209 pixels wide, 4 pixels in from the left edge.
constexpr int kTreeColumn = 213;
constexpr int kSplitterHandle = 3;
// The link list never narrower than its row of buttons and a little of its text.
constexpr int kLeastListWidth = 200;

QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

void TForm1::layOutClientArea()
{
    QWidget* area = centralWidget();
    area->setMinimumSize(kClientArea);
    // The small buttons and the caption field keep their designed sizes.
    for (QToolButton* button : area->findChildren<QToolButton*>())
        button->setFixedSize(button->size());
    Edit->setFixedHeight(Edit->height());

    auto* treePane = new QWidget;
    treePane->setObjectName(QStringLiteral("TreePane"));
    auto* treeColumn = new QVBoxLayout(treePane);
    treeColumn->setContentsMargins(4, 3, 0, 0);
    treeColumn->setSpacing(3);
    QHBoxLayout* top = row(0);
    top->addWidget(sbImage);
    top->addSpacing(1);
    top->addWidget(sbImageClear);
    top->addSpacing(3);
    Edit->setMinimumWidth(Edit->width());
    top->addWidget(Edit, 1);
    top->addSpacing(3);
    top->addWidget(sbAddSCat);
    top->addSpacing(1);
    top->addWidget(sbAddCat);
    top->addSpacing(1);
    top->addWidget(sbDelCat);
    top->addSpacing(2);
    treeColumn->addLayout(top);
    TreeView->setMinimumWidth(TreeView->width());
    treeColumn->addWidget(TreeView, 1);

    auto* listPane = new QWidget;
    listPane->setObjectName(QStringLiteral("ListPane"));
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 2, 3);
    listColumn->setSpacing(3);
    ListView->setMinimumWidth(kLeastListWidth);
    listColumn->addWidget(ListView, 1);
    QHBoxLayout* bottom = row(1);
    bottom->addSpacing(1);
    for (QToolButton* button : {sbAddLink, sbDelLink, sbModLink, sbClip})
        bottom->addWidget(button);
    bottom->addStretch();
    bottom->addWidget(sbUp);
    bottom->addSpacing(1);
    bottom->addWidget(sbDown);
    bottom->addSpacing(2);
    listColumn->addLayout(bottom);

    Splitter = new QSplitter(Qt::Horizontal, area);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(kSplitterHandle);
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(treePane);
    Splitter->addWidget(listPane);
    // A larger window gives its room to the list; the tree keeps its width until moved.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    m_splitterPosition = kTreeColumn;
    auto* client = new QVBoxLayout(area);
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(Splitter);
}

// The designed window in the middle of the screen, or the window the user left, as long as it
// still lies on a screen of this desktop.
void TForm1::RestorePlacement()
{
    layout()->activate();
    resize(minimumSizeHint().expandedTo(layout()->minimumSize()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!UserKeyExists(SettingsKey))
        return;
    const std::optional<TWindowPlacement> placement = ReadWindowPlacement();
    if (!placement)
        return;
    QRect stored(placement->left, placement->top, placement->width, placement->height);
    const QScreen* onScreen = nullptr;
    for (const QScreen* screen : QGuiApplication::screens())
        if (!onScreen && screen->availableGeometry().intersects(stored))
            onScreen = screen;
    if (!onScreen)
        return;
    // A window partly off its screen (a smaller screen, another scale) is moved back onto it.
    const QRect available = onScreen->availableGeometry();
    stored.setSize(stored.size().expandedTo(size()));
    stored.moveLeft(
        std::max(available.left(), std::min(stored.left(), available.right() + 1 - stored.width())));
    stored.moveTop(
        std::max(available.top(), std::min(stored.top(), available.bottom() + 1 - stored.height())));
    setGeometry(stored);
    if (placement->splitter > 0)
        m_splitterPosition = placement->splitter;
    if (placement->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The splitter takes its place once the window has its size on the screen.
void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(m_splitterPlaced, true))
        return;
    // The splitter spans the client area, whose layout may not have reached it yet.
    Splitter->setSizes({m_splitterPosition, std::max(1, width() - m_splitterPosition - kSplitterHandle)});
}

void TForm1::SavePlacement() const
{
    // Only beside the settings: a run that stores no settings leaves no window behind either.
    if (!UserKeyExists(SettingsKey))
        return;
    // A maximised window keeps the place and size it goes back to.
    const bool maximized = windowState() & Qt::WindowMaximized;
    const QRect normal = maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    TWindowPlacement placement;
    placement.left = normal.left();
    placement.top = normal.top();
    placement.width = normal.width();
    placement.height = normal.height();
    placement.maximized = maximized;
    const QList<int> sizes = Splitter->sizes();
    placement.splitter = sizes.isEmpty() ? 0 : sizes.front();
    WriteWindowPlacement(placement);
}
