#pragma once

#include "controls/TImageList.h"
#include "model/TTovTreeNodes.h"
#include "model/TreeControl.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPainter;
class TovTreeItemModel;

enum TBorderStyle { bsNone, bsSingle };
enum TDragMode { dmManual, dmAutomatic };

// The stages of custom drawing, in the order in which they are listed.
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };

// The state of an item being drawn: a set of these flags.
enum TCustomDrawStateFlag : unsigned {
    cdsSelected = 1u << 0,
    cdsGrayed = 1u << 1,
    cdsDisabled = 1u << 2,
    cdsChecked = 1u << 3,
    cdsFocused = 1u << 4,
    cdsDefault = 1u << 5,
    cdsHot = 1u << 6,
    cdsMarked = 1u << 7,
    cdsIndeterminate = 1u << 8,
};
using TCustomDrawState = unsigned;

// How the pointer stands to a control during a drag.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// The modifier keys held with a key or mouse event.
using TShiftState = Qt::KeyboardModifiers;

// Where custom drawing paints: the painter of the control while it draws, and the font and
// brush colour the control's own drawing of an item takes from it. It notes whether a handler
// changed the font or the brush.
class TTreeCanvas
{
public:
    QPainter* Painter() const { return m_painter; }
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font);
    const QColor& FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor& color);
    const QColor& BrushColor() const { return m_brushColor; }
    void SetBrushColor(const QColor& color);
    bool Changed() const { return m_changed; }

private:
    friend class TCustomTovTreeTreeView;

    void bind(QPainter* painter, const QFont& font, const QColor& fontColor, const QColor& brushColor);
    void release() { m_painter = nullptr; }

    QPainter* m_painter = nullptr;
    QFont m_font;
    QColor m_fontColor;
    QColor m_brushColor;
    bool m_changed = false;
};

// The category tree: a tree view over the control's own node collection, which stays the only
// copy of the structure. The collection tells the control of every change through TreeControl;
// the item model turns that into row signals, and the view keeps the display states.
class TCustomTovTreeTreeView : public QTreeView, public TreeControl
{
    Q_OBJECT

public:
    using TSender = TCustomTovTreeTreeView*;
    using TNotifyEvent = std::function<void(TSender sender)>;
    using TTVChangingEvent = std::function<void(TSender sender, TTovTreeNode* node, bool& allowChange)>;
    using TTVChangedEvent = std::function<void(TSender sender, TTovTreeNode* node)>;
    using TTVEditingEvent = std::function<void(TSender sender, TTovTreeNode* node, bool& allowEdit)>;
    using TTVEditedEvent = std::function<void(TSender sender, TTovTreeNode* node, std::string& text)>;
    using TTVExpandingEvent = std::function<void(TSender sender, TTovTreeNode* node, bool& allow)>;
    using TTVExpandedEvent = std::function<void(TSender sender, TTovTreeNode* node)>;
    using TTVCompareEvent = std::function<void(TSender sender, TTovTreeNode* node1, TTovTreeNode* node2,
                                               std::intptr_t data, int& compare)>;
    // The target is the control that accepted the drop, none when no control did; the point
    // is in the tree's client coordinates.
    using TEndDragEvent = std::function<void(TSender sender, QWidget* target, int x, int y)>;
    using TCustomDrawEvent = std::function<void(TSender sender, const QRect& rect, bool& defaultDraw)>;
    using TCustomDrawItemEvent =
        std::function<void(TSender sender, TTovTreeNode* node, TCustomDrawState state, bool& defaultDraw)>;
    using TAdvancedCustomDrawEvent =
        std::function<void(TSender sender, const QRect& rect, TCustomDrawStage stage, bool& defaultDraw)>;
    using TAdvancedCustomDrawItemEvent =
        std::function<void(TSender sender, TTovTreeNode* node, TCustomDrawState state, TCustomDrawStage stage,
                           bool& paintImages, bool& defaultDraw)>;
    // The key is a Qt key code; setting it to 0 swallows the key.
    using TKeyEvent = std::function<void(TSender sender, int& key, TShiftState shift)>;
    // The typed character as text in the user's code page; emptying it swallows the key,
    // changing it types the new text instead.
    using TKeyPressEvent = std::function<void(TSender sender, std::string& key)>;
    // Points are in the control's client coordinates.
    using TMouseEvent =
        std::function<void(TSender sender, Qt::MouseButton button, TShiftState shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(TSender sender, TShiftState shift, int x, int y)>;
    // The source is the control the drag started from.
    using TDragOverEvent =
        std::function<void(TSender sender, QObject* source, int x, int y, TDragState state, bool& accept)>;
    using TDragDropEvent = std::function<void(TSender sender, QObject* source, int x, int y)>;
    // The point is in client coordinates, (-1, -1) for a menu asked for from the keyboard;
    // setting handled shows no menu.
    using TContextPopupEvent = std::function<void(TSender sender, const QPoint& mousePos, bool& handled)>;

    explicit TCustomTovTreeTreeView(QWidget* parent = nullptr);
    ~TCustomTovTreeTreeView() override;

    TTovTreeNodes& Items() { return *m_items; }
    const TTovTreeNodes& Items() const { return *m_items; }
    // Replaces the collection by a copy of another one.
    void SetItems(const TTovTreeNodes& source) { m_items->Assign(source); }

    // The selected category; while a right-click context menu is raised with RightClickSelect
    // on, the category that was right-clicked.
    TTovTreeNode* Selected() const;
    // Selects the node (showing it) or clears the selection; raises OnChanging and OnChange.
    void SetSelected(TTovTreeNode* node);
    // The node whose row holds the point, anywhere along the row; none below the last row.
    TTovTreeNode* GetNodeAt(int x, int y) const;
    // The highlighted drop target, or the last one while none is highlighted.
    TTovTreeNode* DropTarget() const;
    void SetDropTarget(TTovTreeNode* node);
    TTovTreeNode* TopItem() const;
    void SetTopItem(TTovTreeNode* node);
    void FullExpand();
    bool AlphaSort();
    bool CustomSort(const TTVCompare& compare, std::intptr_t data);
    // The text the tooltip shows for the point: the caption of the node there when the width
    // cuts it off; empty when none shows.
    QString CaptionTipAt(const QPoint& pos) const;
    // Starts an in-place edit of the node's caption; false when it is refused.
    bool EditText(TTovTreeNode* node);

    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool on) { m_autoExpand = on; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    QColor Color() const;
    void SetColor(const QColor& color);
    int ChangeDelay() const { return m_changeDelay; }
    void SetChangeDelay(int milliseconds) { m_changeDelay = milliseconds; }
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode mode) { m_dragMode = mode; }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool on);
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool on);
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images);
    // State images by StateIndex, shown left of the icon; -1 shows none.
    TImageList* StateImages() const { return m_stateImages; }
    void SetStateImages(TImageList* images);
    int Indent() const { return indentation(); }
    void SetIndent(int pixels) { setIndentation(pixels); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    bool RightClickSelect() const { return m_rightClickSelect; }
    void SetRightClickSelect(bool on) { m_rightClickSelect = on; }
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool on);
    bool ShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool on);
    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool on);
    bool ShowRoot() const { return rootIsDecorated(); }
    void SetShowRoot(bool on) { setRootIsDecorated(on); }
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType type);
    bool ToolTips() const { return m_toolTips; }
    void SetToolTips(bool on) { m_toolTips = on; }
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVExpandingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;
    TTVCompareEvent OnCompare;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    TCustomDrawEvent OnCustomDraw;
    TCustomDrawItemEvent OnCustomDrawItem;
    TAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TContextPopupEvent OnContextPopup;

    // The canvas of custom drawing; it paints only while a drawing handler runs.
    TTreeCanvas& Canvas() { return m_canvas; }

    // The node factory; a subclass may make nodes of its own type.
    std::unique_ptr<TTovTreeNode> CreateNode(TTovTreeNodes& owner) override;

    // What the item model asks of the control.
    int imageIndexFor(TTovTreeNode* node, bool selected);
    // False while a custom drawing handler has asked that the node be drawn without images.
    bool paintsImagesOf(const TTovTreeNode* node) const { return node != m_noImagesNode; }
    // The width of the state image shown left of the node's icon, 0 for none.
    int stateImageWidth(const TTovTreeNode* node) const;
    void editedText(TTovTreeNode* node, std::string text);
    QModelIndex indexOf(const TTovTreeNode* node) const;
    static TTovTreeNode* nodeOf(const QModelIndex& index);

protected:
    // The event dispatchers; a subclass may override them.
    virtual bool CanEdit(TTovTreeNode* node);
    virtual bool CanChange(TTovTreeNode* node);
    virtual bool CanCollapse(TTovTreeNode* node);
    virtual bool CanExpand(TTovTreeNode* node);
    virtual void Change(TTovTreeNode* node);
    virtual void Collapse(TTovTreeNode* node);
    virtual void Delete(TTovTreeNode* node);
    virtual void DoEndDrag(QWidget* target, int x, int y);
    virtual void DoStartDrag();
    virtual void Edit(TTovTreeNode* node, std::string& text);
    virtual void Expand(TTovTreeNode* node);
    virtual void Click();
    virtual void DblClick();

    // Custom drawing of the control and of an item: they raise the simple event at the
    // pre-paint stage, then the advanced one; false skips the default drawing.
    virtual bool CustomDraw(const QRect& rect, TCustomDrawStage stage);
    virtual bool CustomDrawItem(TTovTreeNode* node, TCustomDrawState state, TCustomDrawStage stage,
                                bool& paintImages);
    // Raise OnGetImageIndex and OnGetSelectedIndex before the icon is shown.
    virtual void GetImageIndex(TTovTreeNode* node);
    virtual void GetSelectedIndex(TTovTreeNode* node);
    // The key events; each returns false when the handler swallowed the key.
    virtual bool KeyDown(int& key, TShiftState shift);
    virtual bool KeyUp(int& key, TShiftState shift);
    virtual bool KeyPress(std::string& key);

    // TreeControl: the collection's notifications.
    void beginInsertNode(TTovTreeNode* parent, int row) override;
    void endInsertNode(TTovTreeNode* node) override;
    void beginRemoveNode(TTovTreeNode* node) override;
    void endRemoveNode(TTovTreeNode* oldParent, int oldRow) override;
    void nodeDeleted(TTovTreeNode* node) override;
    void beginMoveNode(TTovTreeNode* node, TTovTreeNode* newParent, int destinationRow) override;
    void endMoveNode(TTovTreeNode* node) override;
    void beginSortChildren(TTovTreeNode* parent) override;
    void endSortChildren(TTovTreeNode* parent) override;
    void beginReset() override;
    void endReset() override;
    void nodeChanged(TTovTreeNode* node) override;
    void updatesLocked(bool locked) override;
    bool nodeState(const TTovTreeNode* node, TNodeState state) const override;
    void setNodeState(TTovTreeNode* node, TNodeState state, bool on) override;
    bool isNodeVisible(const TTovTreeNode* node) const override;
    TRect displayRect(const TTovTreeNode* node, bool textOnly) const override;
    bool canExpand(TTovTreeNode* node) override { return CanExpand(node); }
    bool canCollapse(TTovTreeNode* node) override { return CanCollapse(node); }
    void expanded(TTovTreeNode* node) override { Expand(node); }
    void collapsed(TTovTreeNode* node) override { Collapse(node); }
    void forgetDropTarget(TTovTreeNode* node) override;
    void suspendChangeEvents(bool suspend) override { m_changeEventsSuspended += suspend ? 1 : -1; }
    TSortType sortType() const override { return m_sortType; }
    bool hasCompareHandler() const override { return static_cast<bool>(OnCompare); }
    int compareNodes(TTovTreeNode* node1, TTovTreeNode* node2, std::intptr_t data) override;

    // The view's own handling.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    class SelectionModel;
    friend class SelectionModel;
    class EditorKeys;
    friend class EditorKeys;

    bool allowSelection(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);
    void restoreCurrentAfterRefusal();
    void reportChange(TTovTreeNode* node);
    void changeTimerFired();
    void userExpanded(const QModelIndex& index, bool expand);
    void setExpandedSilently(const QModelIndex& index, bool expand);
    void showAncestors(const TTovTreeNode* node);
    void keepSelectionShown(TTovTreeNode* collapsed);
    void applyAutoExpand(TTovTreeNode* node);
    void applyEditTriggers();
    void updateRow(const TTovTreeNode* node);
    bool locked() const { return m_items->UpdateCount() > 0; }
    QRect captionRect(const QModelIndex& index) const;

    void beginDrag(const QPoint& pos);
    void dragMoved(const QPoint& pos);
    void endDrag(const QPoint& pos);
    void cancelDrag();
    bool dragOver(const QPoint& pos, TDragState state);
    bool showCaptionTip(QHelpEvent* event);

    // Key handling shared by the control and its caption editor: false when the key is
    // swallowed; the event's text may be replaced.
    bool keyThroughHandlers(QKeyEvent* event, bool pressed, QKeyEvent** replaced);

    // Custom drawing.
    bool drawsControl(TCustomDrawStage stage) const;
    bool drawsItems(TCustomDrawStage stage) const;
    TCustomDrawState drawStateOf(const QModelIndex& index) const;
    void bindCanvas(QPainter* painter, bool selected) const;
    bool customDrawItemStage(const QModelIndex& index, TCustomDrawStage stage, QPainter* painter) const;
    void drawImages(QPainter* painter, const QRect& iconRect, const TTovTreeNode* node) const;

    std::unique_ptr<TTovTreeNodes> m_items;
    TovTreeItemModel* m_model = nullptr;

    bool m_autoExpand = false;
    TBorderStyle m_borderStyle = bsSingle;
    int m_changeDelay = 0;
    TDragMode m_dragMode = dmManual;
    bool m_hideSelection = true;
    bool m_hotTrack = false;
    QPointer<TImageList> m_images;
    QPointer<TImageList> m_stateImages;
    bool m_readOnly = false;
    bool m_rightClickSelect = false;
    bool m_rowSelect = false;
    bool m_showButtons = true;
    bool m_showLines = true;
    TSortType m_sortType = stNone;
    bool m_toolTips = true;
    QPointer<QMenu> m_popupMenu;

    QTimer m_changeTimer;
    TTovTreeNode* m_changeNode = nullptr;
    int m_changeEventsSuspended = 0;
    bool m_changeRefused = false;
    // Within one user action the same refused target is asked about only once.
    TTovTreeNode* m_refusedTarget = nullptr;
    // Selection changes the control makes itself raise no events (removals, resets).
    int m_quietSelection = 0;
    int m_programExpand = 0;
    bool m_moveInPlace = false;
    TTovTreeNode* m_replacementSelection = nullptr;
    bool m_selectionRemoved = false;

    TTovTreeNode* m_dropTarget = nullptr;
    TTovTreeNode* m_lastDropTarget = nullptr;
    TTovTreeNode* m_rightClickNode = nullptr;
    TTovTreeNode* m_hotNode = nullptr;

    // A left-button press that may become a drag.
    bool m_pressed = false;
    QPoint m_pressPos;
    TTovTreeNode* m_dragNode = nullptr;
    bool m_dragging = false;
    bool m_dragCancelled = false;
    bool m_dragAccepted = false;
    bool m_pointerInside = false;
    QLabel* m_dragImage = nullptr;

    mutable TTreeCanvas m_canvas;
    mutable const TTovTreeNode* m_noImagesNode = nullptr;
};
