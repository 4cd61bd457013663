// The event dispatchers: each raises its event when a handler is set; a subclass may override them.
#include "controls/TCustomTovTreeTreeView.h"

bool TCustomTovTreeTreeView::CanEdit(TTovTreeNode* node)
{
    // Editing is allowed unless OnEditing clears the flag it gets by reference; with no handler
    // the answer is always true.
    bool allow = true;
    if (OnEditing)
        OnEditing(this, node, allow);
    return allow;
}

bool TCustomTovTreeTreeView::CanChange(TTovTreeNode* node)
{
    bool allow = true;
    // While m_changeEventsSuspended is nonzero, the change is allowed without asking, and Change
    // below is silent too.
    if (OnChanging && m_changeEventsSuspended == 0)
        OnChanging(this, node, allow);
    return allow;
}

bool TCustomTovTreeTreeView::CanCollapse(TTovTreeNode* node)
{
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    return allow;
}

bool TCustomTovTreeTreeView::CanExpand(TTovTreeNode* node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

void TCustomTovTreeTreeView::Change(TTovTreeNode* node)
{
    if (OnChange && m_changeEventsSuspended == 0)
        OnChange(this, node);
}

void TCustomTovTreeTreeView::Collapse(TTovTreeNode* node)
{
    if (OnCollapsed)
        OnCollapsed(this, node);
}

void TCustomTovTreeTreeView::Delete(TTovTreeNode* node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

void TCustomTovTreeTreeView::DoEndDrag(QWidget* target, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, target, x, y);
}

void TCustomTovTreeTreeView::DoStartDrag()
{
    if (OnStartDrag)
        OnStartDrag(this);
}

void TCustomTovTreeTreeView::Edit(TTovTreeNode* node, std::string& text)
{
    if (OnEdited)
        OnEdited(this, node, text);
}

void TCustomTovTreeTreeView::Expand(TTovTreeNode* node)
{
    if (OnExpanded)
        OnExpanded(this, node);
}

void TCustomTovTreeTreeView::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCustomTovTreeTreeView::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

bool TCustomTovTreeTreeView::KeyDown(int& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    // The handler may set the key to zero to swallow it; any nonzero key, changed or not, is
    // passed on to the view.
    return key != 0;
}

bool TCustomTovTreeTreeView::KeyUp(int& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
    return key != 0;
}

bool TCustomTovTreeTreeView::KeyPress(std::string& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    // An emptied string swallows the keystroke; otherwise the text, possibly changed, is typed.
    return !key.empty();
}

void TCustomTovTreeTreeView::editedText(TTovTreeNode* node, std::string text)
{
    // OnEdited sees the text by reference first, so the node stores whatever the handler leaves: a
    // handler that trims "  a " makes the caption "a".
    Edit(node, text);
    node->SetText(std::move(text));
}

void TCustomTovTreeTreeView::GetImageIndex(TTovTreeNode* node)
{
    if (OnGetImageIndex)
        OnGetImageIndex(this, node);
}

void TCustomTovTreeTreeView::GetSelectedIndex(TTovTreeNode* node)
{
    if (OnGetSelectedIndex)
        OnGetSelectedIndex(this, node);
}
