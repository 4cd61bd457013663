#include "model/TTovTreeNode.h"

#include "platform/Errors.h"

// The category's links. Every change goes through the lists' own routines, so whatever follows
// the lists' changes sees each one.

std::string_view TTovTreeNode::LinkDescription(int index) const
{
    m_linkAddresses.Get(index);
    return index < m_linkDescriptions.Count() ? m_linkDescriptions.Get(index) : std::string_view();
}

void TTovTreeNode::prepareLinkChange(int index, int limit)
{
    if (index < 0 || index >= limit)
        throw EListError(formatMessage("List index out of bounds (%d)", index));
    while (m_linkDescriptions.Count() < m_linkAddresses.Count())
        m_linkDescriptions.Add({});
}

int TTovTreeNode::AddLink(std::string_view address, std::string_view description)
{
    InsertLink(LinkCount(), address, description);
    return LinkCount() - 1;
}

void TTovTreeNode::InsertLink(int index, std::string_view address, std::string_view description)
{
    prepareLinkChange(index, LinkCount() + 1);
    m_linkAddresses.Insert(index, address);
    m_linkDescriptions.Insert(index, description);
}

void TTovTreeNode::ReplaceLink(int index, std::string_view address, std::string_view description)
{
    prepareLinkChange(index, LinkCount());
    m_linkAddresses.Put(index, address);
    m_linkDescriptions.Put(index, description);
}

void TTovTreeNode::DeleteLink(int index)
{
    prepareLinkChange(index, LinkCount());
    m_linkAddresses.Delete(index);
    m_linkDescriptions.Delete(index);
}

void TTovTreeNode::MoveLink(int from, int to)
{
    prepareLinkChange(from, LinkCount());
    prepareLinkChange(to, LinkCount());
    m_linkAddresses.Move(from, to);
    m_linkDescriptions.Move(from, to);
}
