#include "controls/TCustomTovTreeTreeView.h"

#include <QPainter>

namespace {

constexpr int kButtonSize = 9;

} // namespace

void TCustomTovTreeTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // The view marks selected rows itself, so a selection that must not show is given the
    // plain colours instead.
    QStyleOptionViewItem opt = option;
    const TTovTreeNode* node = nodeOf(index);
    const bool selected = selectionModel()->isSelected(index);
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
    if (node && node == m_dropTarget && !selected) {
        painter->fillRect(visualRect(index), colours.color(QPalette::Active, QPalette::Highlight));
        setAllGroups(QPalette::Text, colours.color(QPalette::Active, QPalette::HighlightedText));
    }
    if (m_hotTrack && node && node == m_hotNode) {
        opt.font.setUnderline(true);
        setAllGroups(QPalette::Text, colours.color(QPalette::Active, QPalette::Link));
    }
    QTreeView::drawRow(painter, opt, index);
}

// Dotted lines and boxed buttons, as the native tree draws them, whatever the widget style.
void TCustomTovTreeTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                          const QModelIndex& index) const
{
    const TTovTreeNode* node = nodeOf(index);
    const bool decorateRoot = rootIsDecorated();
    if (!node || (!node->Parent() && !decorateRoot))
        return;
    const int indent = indentation();
    const QRect cell(rect.right() + 1 - indent, rect.top(), indent, rect.height());
    const int cx = cell.left() + indent / 2;
    const int cy = cell.top() + cell.height() / 2;

    painter->save();
    if (m_showLines) {
        QPen pen(palette().color(QPalette::Dark), 0, Qt::DotLine);
        painter->setPen(pen);
        const int top = node->Parent() || node->GetPrevSibling() ? cell.top() : cy;
        const int bottom = node->GetNextSibling() ? cell.bottom() : cy;
        painter->drawLine(cx, top, cx, bottom);
        painter->drawLine(cx, cy, cell.right(), cy);
        int x = cx;
        for (const TTovTreeNode* a = node->Parent(); a; a = a->Parent()) {
            x -= indent;
            if (!a->Parent() && !decorateRoot)
                break;
            if (a->GetNextSibling())
                painter->drawLine(x, cell.top(), x, cell.bottom());
        }
    }
    if (m_showButtons && node->HasChildren()) {
        const QRect box(cx - kButtonSize / 2, cy - kButtonSize / 2, kButtonSize - 1, kButtonSize - 1);
        painter->setPen(palette().color(QPalette::Dark));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(box.left() + 2, cy, box.right() - 2, cy);
        if (!isExpanded(index))
            painter->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
    }
    painter->restore();
}
