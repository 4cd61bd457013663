/*
 * Paints the tree while giving the custom drawing handlers their stages. TTreeCanvas is bound to
 * the painter and to the palette's colours before each handler call and records whether the
 * handler set its font or colours; drawRow reads these back to restyle the caption. paintEvent
 * runs the control stages around the base paint, and drawRow runs the item stages around each row.
 * drawsControl and drawsItems choose which stages run from the handlers that are set, and
 * drawBranches draws the dotted lines and boxed buttons in the indentation.
 */
#include "controls/TCustomTovTreeTreeView.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The box is drawn one pixel smaller, 8 by 8, centred on the branch cell.
constexpr int kButtonSize = 9;

} // namespace

// The canvas of custom drawing

void TTreeCanvas::bind(QPainter* painter, const QFont& font, const QColor& fontColor,
                       const QColor& brushColor)
{
    m_painter = painter;
    m_font = font;
    m_fontColor = fontColor;
    m_brushColor = brushColor;
    // Binding clears the flag, so Changed reports only what the handler called next has set.
    m_changed = false;
}

void TTreeCanvas::SetFont(const QFont& font)
{
    m_font = font;
    m_changed = true;
}

void TTreeCanvas::SetFontColor(const QColor& color)
{
    m_fontColor = color;
    m_changed = true;
}

void TTreeCanvas::SetBrushColor(const QColor& color)
{
    m_brushColor = color;
    m_changed = true;
}

// Custom drawing: which stages the program draws follows the handlers that are set.

bool TCustomTovTreeTreeView::drawsControl(TCustomDrawStage stage) const
{
    // The simple handlers take part only at prepaint; an advanced handler makes every stage run.
    if (stage == cdPrePaint && (OnCustomDraw || OnCustomDrawItem))
        return true;
    return OnAdvancedCustomDraw || OnAdvancedCustomDrawItem;
}

bool TCustomTovTreeTreeView::drawsItems(TCustomDrawStage stage) const
{
    if (stage == cdPrePaint && OnCustomDrawItem)
        return true;
    return static_cast<bool>(OnAdvancedCustomDrawItem);
}

bool TCustomTovTreeTreeView::CustomDraw(const QRect& rect, TCustomDrawStage stage)
{
    bool defaultDraw = true;
    // OnCustomDraw runs first, and the advanced handler then sees the flag as it was left; either
    // can turn default drawing off.
    if (stage == cdPrePaint && OnCustomDraw)
        OnCustomDraw(this, rect, defaultDraw);
    if (OnAdvancedCustomDraw)
        OnAdvancedCustomDraw(this, rect, stage, defaultDraw);
    return defaultDraw;
}

bool TCustomTovTreeTreeView::CustomDrawItem(TTovTreeNode* node, TCustomDrawState state,
                                            TCustomDrawStage stage, bool& paintImages)
{
    bool defaultDraw = true;
    if (stage == cdPrePaint && OnCustomDrawItem)
        OnCustomDrawItem(this, node, state, defaultDraw);
    if (OnAdvancedCustomDrawItem)
        OnAdvancedCustomDrawItem(this, node, state, stage, paintImages, defaultDraw);
    return defaultDraw;
}

void TCustomTovTreeTreeView::bindCanvas(QPainter* painter, bool selected) const
{
    const QPalette& colours = palette();
    // Selected rows start out with the highlight colours, other rows with text on base.
    m_canvas.bind(painter, font(), colours.color(selected ? QPalette::HighlightedText : QPalette::Text),
                  colours.color(selected ? QPalette::Highlight : QPalette::Base));
}

TCustomDrawState TCustomTovTreeTreeView::drawStateOf(const QModelIndex& index) const
{
    TCustomDrawState state = 0;
    if (selectionModel()->isSelected(index))
        state |= cdsSelected;
    // The focused flag needs the widget itself to have focus as well as the row being current.
    if (currentIndex() == index && hasFocus())
        state |= cdsFocused;
    if (m_hotTrack && nodeOf(index) == m_hotNode)
        state |= cdsHot;
    if (!isEnabled())
        state |= cdsDisabled;
    if (nodeOf(index) == m_dropTarget)
        state |= cdsMarked;
    return state;
}

bool TCustomTovTreeTreeView::customDrawItemStage(const QModelIndex& index, TCustomDrawStage stage,
                                                 QPainter* painter) const
{
    bool paintImages = true;
    bindCanvas(painter, selectionModel()->isSelected(index));
    // drawRow and its helpers are const, while the handlers receive a non-const control.
    auto* self = const_cast<TCustomTovTreeTreeView*>(this);
    const bool defaultDraw = self->CustomDrawItem(nodeOf(index), drawStateOf(index), stage, paintImages);
    m_canvas.release();
    return defaultDraw;
}

void TCustomTovTreeTreeView::paintEvent(QPaintEvent* event)
{
    // With no control handler, painting is exactly the base view's.
    if (!drawsControl(cdPrePaint)) {
        QTreeView::paintEvent(event);
        return;
    }
    const QRect client = viewport()->rect();
    // Each stage opens its own painter on the viewport and closes it when the stage returns.
    const auto stage = [&](TCustomDrawStage which) {
        QPainter painter(viewport());
        bindCanvas(&painter, false);
        const bool defaultDraw = CustomDraw(client, which);
        m_canvas.release();
        return defaultDraw;
    };
    // The background is erased before the control paints.
    if (drawsControl(cdPreErase)) {
        // The erase stages run only when an advanced handler is set, and their answers are
        // ignored.
        stage(cdPreErase);
        stage(cdPostErase);
    }
    // Clearing defaultDraw at prepaint skips the base paint and the postpaint stage.
    if (!stage(cdPrePaint))
        return;
    QTreeView::paintEvent(event);
    if (drawsControl(cdPostPaint))
        stage(cdPostPaint);
}

void TCustomTovTreeTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    TTovTreeNode* node = nodeOf(index);
    // A row without a node is drawn by the base view with no handler involved.
    if (!node) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    if (drawsItems(cdPreErase)) {
        customDrawItemStage(index, cdPreErase, painter);
        customDrawItemStage(index, cdPostErase, painter);
    }
    const bool selected = selectionModel()->isSelected(index);
    bool paintImages = true;
    bool canvasChanged = false;
    QFont canvasFont;
    QColor canvasFontColor;
    QColor canvasBrushColor;
    if (drawsItems(cdPrePaint)) {
        bindCanvas(painter, selected);
        auto* self = const_cast<TCustomTovTreeTreeView*>(this);
        const bool defaultDraw = self->CustomDrawItem(node, drawStateOf(index), cdPrePaint, paintImages);
        // The canvas values are copied before release so the row can be restyled after the handler
        // returns.
        canvasChanged = m_canvas.Changed();
        canvasFont = m_canvas.Font();
        canvasFontColor = m_canvas.FontColor();
        canvasBrushColor = m_canvas.BrushColor();
        m_canvas.release();
        // A handler that refuses default drawing leaves the row to whatever it has drawn itself.
        if (!defaultDraw)
            return;
    }

    // The view marks selected rows itself, so a selection that must not show is given the
    // plain colours instead.
    QStyleOptionViewItem opt = option;
    // A selection is shown only while no node is a drop target, and only with focus unless
    // m_hideSelection is off.
    const bool showSelection = selected && !m_dropTarget && (hasFocus() || !m_hideSelection);
    const auto setAllGroups = [&opt](QPalette::ColorRole role, const QColor& colour) {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            opt.palette.setColor(group, role, colour);
    };
    const QPalette& colours = option.palette;
    if (selected && !showSelection) {
        setAllGroups(QPalette::Highlight, colours.color(QPalette::Active, QPalette::Base));
        setAllGroups(QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::Text));
    } else if (showSelection) {
        setAllGroups(QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
        setAllGroups(QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::HighlightedText));
    }
    // A drop target that is not selected gets a highlight fill behind it and highlighted text.
    if (node && node == m_dropTarget && !selected) {
        painter->fillRect(visualRect(index), colours.color(QPalette::Active, QPalette::Highlight));
        setAllGroups(QPalette::Text, colours.color(QPalette::Active, QPalette::HighlightedText));
    }
    // The hot row is underlined and drawn in the link colour.
    if (m_hotTrack && node && node == m_hotNode) {
        opt.font.setUnderline(true);
        setAllGroups(QPalette::Text, colours.color(QPalette::Active, QPalette::Link));
    }
    // A handler that changed the canvas has the caption drawn in its font and colours.
    if (canvasChanged) {
        // A selected row takes the canvas brush as its highlight; any other row has the full
        // viewport width filled with it.
        opt.font = canvasFont;
        setAllGroups(selected ? QPalette::HighlightedText : QPalette::Text, canvasFontColor);
        if (selected)
            setAllGroups(QPalette::Highlight, canvasBrushColor);
        else
            painter->fillRect(QRect(0, option.rect.top(), viewport()->width(), option.rect.height()),
                              canvasBrushColor);
    }
    // m_noImagesNode is set only for the duration of the base drawRow call and cleared right after
    // it.
    m_noImagesNode = paintImages ? nullptr : node;
    QTreeView::drawRow(painter, opt, index);
    m_noImagesNode = nullptr;
    if (drawsItems(cdPostPaint))
        customDrawItemStage(index, cdPostPaint, painter);
}

// Dotted lines and boxed buttons, as the native tree draws them, whatever the widget style.
void TCustomTovTreeTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                          const QModelIndex& index) const
{
    const TTovTreeNode* node = nodeOf(index);
    const bool decorateRoot = rootIsDecorated();
    // Root rows draw nothing here when roots are not decorated.
    if (!node || (!node->Parent() && !decorateRoot))
        return;
    const int indent = indentation();
    // The cell is the last indentation-wide column of the branch area: with the rect's right at 59
    // and an indentation of 20, the cell starts at 40 and cx is 50.
    const QRect cell(rect.right() + 1 - indent, rect.top(), indent, rect.height());
    const int cx = cell.left() + indent / 2;
    const int cy = cell.top() + cell.height() / 2;

    painter->save();
    if (m_showLines) {
        QPen pen(palette().color(QPalette::Dark), 0, Qt::DotLine);
        painter->setPen(pen);
        // The vertical line starts at mid-row only for the first root and stops at mid-row for a
        // last sibling, giving the corner shape.
        const int top = node->Parent() || node->GetPrevSibling() ? cell.top() : cy;
        const int bottom = node->GetNextSibling() ? cell.bottom() : cy;
        painter->drawLine(cx, top, cx, bottom);
        painter->drawLine(cx, cy, cell.right(), cy);
        int x = cx;
        // Walking up the ancestors, x moves one indentation left per level, and a line is drawn
        // wherever that ancestor has a later sibling below.
        for (const TTovTreeNode* a = node->Parent(); a; a = a->Parent()) {
            x -= indent;
            if (!a->Parent() && !decorateRoot)
                break;
            if (a->GetNextSibling())
                painter->drawLine(x, cell.top(), x, cell.bottom());
        }
    }
    if (m_showButtons && node->HasChildren()) {
        // With cx 50 and cy 10 the box covers 46 to 54 across and 6 to 14 down.
        const QRect box(cx - kButtonSize / 2, cy - kButtonSize / 2, kButtonSize - 1, kButtonSize - 1);
        painter->setPen(palette().color(QPalette::Dark));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(box.left() + 2, cy, box.right() - 2, cy);
        // The vertical stroke turns the minus into a plus while the node is collapsed.
        if (!isExpanded(index))
            painter->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
    }
    painter->restore();
}
