#include "model/TTovTreeNodes.h"

#include "model/TreeControl.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <algorithm>

std::unique_ptr<TTovTreeNode> TreeControl::CreateNode(TTovTreeNodes& owner)
{
    return std::make_unique<TTovTreeNode>(&owner);
}

TTovTreeNodes::TTovTreeNodes(TreeControl* owner) : m_owner(owner) {}

TTovTreeNodes::~TTovTreeNodes()
{
    Clear();
}

std::unique_ptr<TTovTreeNode> TTovTreeNodes::createNode()
{
    return m_owner ? m_owner->CreateNode(*this) : std::make_unique<TTovTreeNode>(this);
}

void TTovTreeNodes::renumber(NodeList& list, std::size_t from)
{
    for (std::size_t i = from; i < list.size(); ++i)
        list[i]->m_index = static_cast<int>(i);
}

int TTovTreeNodes::subtreeSize(const TTovTreeNode* node)
{
    int size = 0;
    const TTovTreeNode* end = node->afterSubtree();
    for (const TTovTreeNode* n = node; n != end; n = n->GetNext())
        ++size;
    return size;
}

TTovTreeNode* TTovTreeNodes::insertNode(TTovTreeNode* parent, int row, std::string caption, void* data)
{
    std::unique_ptr<TTovTreeNode> node = createNode();
    if (data)
        node->rare().data = data;
    if (!caption.empty())
        node->rare().text = std::move(caption);
    // The control may refuse the item; the node is then freed and nothing has changed.
    if (m_owner)
        m_owner->beginInsertNode(parent, row);
    TTovTreeNode* inserted = node.get();
    attach(std::move(node), parent, row);
    inserted->m_inTree = true;
    ++m_count;
    if (m_owner) {
        m_owner->endInsertNode(inserted);
        if (parent)
            m_owner->setNodeState(parent, TNodeState::HasChildren, true);
    }
    return inserted;
}

void TTovTreeNodes::attach(std::unique_ptr<TTovTreeNode> node, TTovTreeNode* parent, int row)
{
    resetCache();
    NodeList& siblings = siblingsOf(parent);
    node->m_parent = parent;
    siblings.insert(siblings.begin() + row, std::move(node));
    renumber(siblings, static_cast<std::size_t>(row));
}

std::unique_ptr<TTovTreeNode> TTovTreeNodes::detach(TTovTreeNode* node)
{
    resetCache();
    NodeList& siblings = siblingsOf(node->m_parent);
    const auto at = siblings.begin() + node->m_index;
    std::unique_ptr<TTovTreeNode> owned = std::move(*at);
    siblings.erase(at);
    renumber(siblings, static_cast<std::size_t>(node->m_index));
    return owned;
}

TTovTreeNode* TTovTreeNodes::AddChild(TTovTreeNode* parent, std::string caption)
{
    return AddChildObject(parent, std::move(caption), nullptr);
}

TTovTreeNode* TTovTreeNodes::AddChildObject(TTovTreeNode* parent, std::string caption, void* data)
{
    return insertNode(parent, static_cast<int>(siblingsOf(parent).size()), std::move(caption), data);
}

TTovTreeNode* TTovTreeNodes::Add(TTovTreeNode* sibling, std::string caption)
{
    return AddObject(sibling, std::move(caption), nullptr);
}

TTovTreeNode* TTovTreeNodes::AddObject(TTovTreeNode* sibling, std::string caption, void* data)
{
    return AddChildObject(sibling ? sibling->m_parent : nullptr, std::move(caption), data);
}

TTovTreeNode* TTovTreeNodes::Insert(TTovTreeNode* node, std::string caption)
{
    return InsertObject(node, std::move(caption), nullptr);
}

TTovTreeNode* TTovTreeNodes::InsertObject(TTovTreeNode* node, std::string caption, void* data)
{
    if (!node)
        return AddChildObject(nullptr, std::move(caption), data);
    return insertNode(node->m_parent, node->m_index, std::move(caption), data);
}

void TTovTreeNodes::markDeleting(TTovTreeNode* node)
{
    const TTovTreeNode* end = node->afterSubtree();
    for (TTovTreeNode* n = node; n && n != end; n = n->GetNext())
        n->m_deleting = true;
}

void TTovTreeNodes::Delete(TTovTreeNode* node)
{
    if (!node || node->m_deleting)
        return;
    resetCache();
    // The whole subtree is marked first: a handler that asks for the index of any of its nodes
    // while they go must not put one into the cache.
    markDeleting(node);
    TTovTreeNode* parent = node->m_parent;
    const int row = node->m_index;
    if (m_owner) {
        m_owner->forgetDropTarget(node);
        if (parent && parent->Count() == 1)
            m_owner->setNodeState(parent, TNodeState::HasChildren, false);
        m_owner->beginRemoveNode(node);
    }
    const int removed = subtreeSize(node);
    std::unique_ptr<TTovTreeNode> owned = detach(node);
    m_count -= removed;
    if (m_owner)
        m_owner->endRemoveNode(parent, row);
    destroySubtree(std::move(owned));
    resetCache();
}

void TTovTreeNodes::destroySubtree(std::unique_ptr<TTovTreeNode> node)
{
    // Walk the detached subtree without recursion: a deep tree must not exhaust the stack.
    std::vector<TTovTreeNode*> order{node.get()};
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->m_children)
            for (const auto& child : *order[i]->m_children)
                order.push_back(child.get());
    for (TTovTreeNode* n : order) {
        n->m_deleting = true;
        if (m_owner)
            m_owner->nodeDeleted(n);
    }
    // Free leaves first so that no destructor recurses through a long chain of children.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TTovTreeNode* n = *it;
        if (n->m_rare)
            n->m_rare->data = nullptr;
        n->m_children.reset();
        n->m_inTree = false;
    }
}

void TTovTreeNodes::SetAddressListener(TLinkAddressListener* listener) const
{
    TLinkAddressListener* previous = m_addressHub.target;
    m_addressHub.SetTarget(listener);
    if (previous && previous != listener)
        previous->AddressesDropped();
}

void TTovTreeNodes::RemoveAddressListener(const TLinkAddressListener* listener) const
{
    if (listener && m_addressHub.target == listener)
        m_addressHub.SetTarget(nullptr);
}

void TTovTreeNodes::dropAddressListener() const
{
    if (TLinkAddressListener* listener = m_addressHub.target) {
        m_addressHub.SetTarget(nullptr);
        listener->AddressesDropped();
    }
}

void TTovTreeNodes::Clear()
{
    // The whole content goes, or a new one is about to be read: the listener is told so at once
    // rather than of each address, which would make reading a file slower.
    dropAddressListener();
    if (m_roots.empty())
        return;
    resetCache();
    if (m_owner)
        m_owner->beginReset();
    for (TTovTreeNode* n = GetFirstNode(); n; n = n->GetNext())
        n->m_deleting = true;
    NodeList roots = std::move(m_roots);
    m_roots.clear();
    m_count = 0;
    for (auto& root : roots) {
        root->m_parent = nullptr;
        destroySubtree(std::move(root));
    }
    resetCache();
    if (m_owner)
        m_owner->endReset();
}

TTovTreeNode* TTovTreeNodes::GetFirstNode() const
{
    return m_roots.empty() ? nullptr : m_roots.front().get();
}

TTovTreeNode* TTovTreeNodes::Root(int index) const
{
    if (index < 0 || index >= RootCount())
        throw ETreeViewError(formatMessage("List index out of bounds (%d)", index));
    return m_roots[static_cast<std::size_t>(index)].get();
}

TTovTreeNode* TTovTreeNodes::GetNodeFromIndex(int index) const
{
    if (index < 0 || index >= m_count)
        throw ETreeViewError("Invalid index");
    TTovTreeNode* node = nullptr;
    if (m_cacheNode && index >= m_cacheIndex - 1 && index <= m_cacheIndex + 1) {
        node = index == m_cacheIndex  ? m_cacheNode
               : index < m_cacheIndex ? m_cacheNode->GetPrev()
                                      : m_cacheNode->GetNext();
    } else {
        node = GetFirstNode();
        for (int i = 0; i < index && node; ++i)
            node = node->GetNext();
    }
    if (!node)
        throw ETreeViewError("Invalid index");
    if (!node->m_deleting) {
        m_cacheNode = node;
        m_cacheIndex = index;
    }
    return node;
}

int TTovTreeNodes::absoluteIndexOf(const TTovTreeNode* node) const
{
    if (node == m_cacheNode)
        return m_cacheIndex;
    // Count back to the start, or to the cached node when the walk meets it.
    int steps = 0;
    const TTovTreeNode* at = node;
    for (; at; at = at->GetPrev(), ++steps)
        if (at == m_cacheNode && m_cacheNode)
            break;
    const int index = at ? m_cacheIndex + steps : steps - 1;
    // A node on its way out is never cached: it is freed before the next look-up.
    if (!node->m_deleting) {
        m_cacheNode = const_cast<TTovTreeNode*>(node);
        m_cacheIndex = index;
    }
    return index;
}

void TTovTreeNodes::BeginUpdate()
{
    if (m_updateCount++ == 0 && m_owner)
        m_owner->updatesLocked(true);
}

void TTovTreeNodes::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0 && m_owner)
        m_owner->updatesLocked(false);
}

void TTovTreeNodes::moveNode(TTovTreeNode* node, TTovTreeNode* destination, TNodeAttachMode mode)
{
    if (destination && destination->HasAsParent(node))
        return;
    const bool asChild = mode == AttachAddChild || mode == AttachAddChildFirst;
    if (mode == AttachInsert && !destination)
        mode = AttachAdd;
    TTovTreeNode* newParent = asChild ? destination : (destination ? destination->m_parent : nullptr);

    struct SuspendChangeEvents
    {
        TreeControl* control;
        explicit SuspendChangeEvents(TreeControl* c) : control(c)
        {
            if (control)
                control->suspendChangeEvents(true);
        }
        ~SuspendChangeEvents()
        {
            if (control)
                control->suspendChangeEvents(false);
        }
    } suspend(m_owner);

    const bool staysInPlace =
        destination == node || (mode == AttachInsert && destination->GetPrevSibling() == node);
    if (!staysInPlace) {
        TTovTreeNode* oldParent = node->m_parent;
        const NodeList& target = siblingsOf(newParent);
        // The destination row counted while the node is still in its old place.
        int destinationRow = 0;
        switch (mode) {
        case AttachAdd:
        case AttachAddChild:
            destinationRow = static_cast<int>(target.size());
            break;
        case AttachAddFirst:
        case AttachAddChildFirst:
            destinationRow = 0;
            break;
        case AttachInsert:
            destinationRow = destination->m_index;
            break;
        }
        if (m_owner)
            m_owner->beginMoveNode(node, newParent, destinationRow);
        std::unique_ptr<TTovTreeNode> owned = detach(node);
        if (newParent == oldParent && destinationRow > node->m_index)
            --destinationRow;
        attach(std::move(owned), newParent, destinationRow);
        if (m_owner) {
            m_owner->endMoveNode(node);
            // The moved subtree shows collapsed.
            const TTovTreeNode* end = node->afterSubtree();
            for (TTovTreeNode* n = node; n != end; n = n->GetNext())
                m_owner->setNodeState(n, TNodeState::Expanded, false);
            if (oldParent && !oldParent->hasChildren()) {
                m_owner->setNodeState(oldParent, TNodeState::Expanded, false);
                m_owner->setNodeState(oldParent, TNodeState::HasChildren, false);
            }
        }
    }
    if (TTovTreeNode* parent = node->m_parent) {
        parent->SetHasChildren(true);
        parent->Expand(false);
    }
}

int TTovTreeNodes::defaultCompare(TTovTreeNode* a, TTovTreeNode* b, std::intptr_t data) const
{
    if (m_owner && m_owner->hasCompareHandler())
        return m_owner->compareNodes(a, b, data);
    return platform::AnsiCompareStr(a->Text(), b->Text());
}

void TTovTreeNodes::sortChildren(TTovTreeNode* parent, const TTVCompare& compare, std::intptr_t data)
{
    NodeList& children = siblingsOf(parent);
    if (children.size() < 2)
        return;
    resetCache();
    if (m_owner)
        m_owner->beginSortChildren(parent);
    std::stable_sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
        return (compare ? compare(a.get(), b.get(), data) : defaultCompare(a.get(), b.get(), data)) < 0;
    });
    renumber(children, 0);
    if (m_owner)
        m_owner->endSortChildren(parent);
}

void TTovTreeNodes::SortTree(const TTVCompare& compare, std::intptr_t data)
{
    sortChildren(nullptr, compare, data);
    for (TTovTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        sortChildren(node, compare, data);
}

void TTovTreeNodes::tellAddresses(TTovTreeNode* node, bool added) const
{
    const TTovTreeNode* end = node->afterSubtree();
    // Telling of a very large subtree address by address costs more than the listener's own
    // rebuild from the whole collection when it next needs it: it is let go instead, so an undo
    // of the deletion of a million links takes no noticeable time.
    constexpr std::int64_t kTellAtMost = 100'000;
    std::int64_t addresses = 0;
    for (TTovTreeNode* n = node; n && n != end && addresses <= kTellAtMost; n = n->GetNext())
        addresses += n->m_linkAddresses.Count();
    if (addresses > kTellAtMost)
        dropAddressListener();
    for (TTovTreeNode* n = node; n && n != end; n = n->GetNext()) {
        if (m_addressHub.Listening())
            for (const std::string_view address : n->m_linkAddresses) {
                if (added)
                    m_addressHub.EntryAdded(address);
                else
                    m_addressHub.EntryRemoved(address);
            }
        // Out of the collection the lists tell nobody: they are kept, not changed.
        n->m_linkAddresses.SetListener(added ? &m_addressHub : nullptr);
    }
}

TTakenSubtree TTovTreeNodes::TakeOut(TTovTreeNode* node)
{
    if (!node || node->m_deleting || node->m_owner != this || !node->m_inTree)
        return {};
    resetCache();
    markDeleting(node);
    TTovTreeNode* parent = node->m_parent;
    const int row = node->m_index;
    if (m_owner) {
        m_owner->forgetDropTarget(node);
        if (parent && parent->Count() == 1)
            m_owner->setNodeState(parent, TNodeState::HasChildren, false);
        m_owner->beginRemoveNode(node);
    }
    tellAddresses(node, false);
    const int removed = subtreeSize(node);
    std::unique_ptr<TTovTreeNode> owned = detach(node);
    m_count -= removed;
    if (m_owner)
        m_owner->endRemoveNode(parent, row);
    std::vector<TTovTreeNode*> order{owned.get()};
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->m_children)
            for (const auto& child : *order[i]->m_children)
                order.push_back(child.get());
    for (TTovTreeNode* n : order) {
        if (m_owner)
            m_owner->nodeDeleted(n);
        n->m_inTree = false;
    }
    owned->m_parent = nullptr;
    resetCache();
    return TTakenSubtree(std::move(owned));
}

TTovTreeNode* TTovTreeNodes::PutBack(TTakenSubtree subtree, TTovTreeNode* parent, int row)
{
    std::unique_ptr<TTovTreeNode> owned = std::move(subtree.m_node);
    if (!owned)
        return nullptr;
    NodeList& siblings = siblingsOf(parent);
    row = std::clamp(row, 0, static_cast<int>(siblings.size()));
    if (m_owner)
        m_owner->beginInsertNode(parent, row);
    TTovTreeNode* node = owned.get();
    attach(std::move(owned), parent, row);
    const TTovTreeNode* end = node->afterSubtree();
    int added = 0;
    for (TTovTreeNode* n = node; n && n != end; n = n->GetNext()) {
        n->m_deleting = false;
        n->m_inTree = true;
        ++added;
    }
    m_count += added;
    tellAddresses(node, true);
    if (m_owner) {
        m_owner->endInsertNode(node);
        if (parent)
            m_owner->setNodeState(parent, TNodeState::HasChildren, true);
        for (TTovTreeNode* n = node; n && n != end; n = n->GetNext())
            if (n->hasChildren())
                m_owner->setNodeState(n, TNodeState::HasChildren, true);
    }
    resetCache();
    return node;
}

void TTovTreeNodes::MoveNode(TTovTreeNode* node, TTovTreeNode* parent, int row)
{
    if (!node || (parent && (parent == node || parent->HasAsParent(node))))
        return;
    const NodeList& siblings = siblingsOf(parent);
    TTovTreeNode* before = nullptr;
    int seen = 0;
    for (const auto& sibling : siblings) {
        if (sibling.get() == node)
            continue;
        if (seen++ == row) {
            before = sibling.get();
            break;
        }
    }
    if (before)
        moveNode(node, before, AttachInsert);
    else if (parent)
        moveNode(node, parent, AttachAddChild);
    else
        moveNode(node, nullptr, AttachAdd);
}

TTakenSubtree& TTakenSubtree::operator=(TTakenSubtree&& other) noexcept
{
    if (this != &other) {
        free();
        m_node = std::move(other.m_node);
    }
    return *this;
}

TTakenSubtree::~TTakenSubtree()
{
    free();
}

void TTakenSubtree::free()
{
    if (!m_node)
        return;
    // Leaves first, without recursion: a deep subtree must not exhaust the stack.
    std::vector<TTovTreeNode*> order{m_node.get()};
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->m_children)
            for (const auto& child : *order[i]->m_children)
                order.push_back(child.get());
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        (*it)->m_children.reset();
    m_node.reset();
}
