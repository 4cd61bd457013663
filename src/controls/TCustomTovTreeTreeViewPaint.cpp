#include "controls/TCustomTovTreeTreeView.h"

#include <QPainter>

namespace {

constexpr int kButtonSize = 9;

} // namespace

void TCustomTovTreeTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    const TTovTreeNode* node = nodeOf(index);
    if (m_dropTarget) {
        // While a row is highlighted as drop target, the selection shows plain.
        if (node == m_dropTarget)
            opt.state |= QStyle::State_Selected | QStyle::State_Active;
        else
            opt.state &= ~QStyle::State_Selected;
    } else if (!hasFocus()) {
        if (m_hideSelection) {
            opt.state &= ~QStyle::State_Selected;
        } else {
            opt.palette.setColor(QPalette::Inactive, QPalette::Highlight,
                                 opt.palette.color(QPalette::Active, QPalette::Highlight));
            opt.palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                                 opt.palette.color(QPalette::Active, QPalette::HighlightedText));
        }
    }
    if (m_hotTrack && node && node == m_hotNode) {
        opt.font.setUnderline(true);
        opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Link));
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
