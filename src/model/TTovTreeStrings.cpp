#include "model/TTovTreeStrings.h"

#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

std::string TTovTreeStrings::Get(int index) const
{
    const TTovTreeNode* node = m_owner.GetNodeFromIndex(index);
    return std::string(static_cast<std::size_t>(node->Level()), '\t') + node->Text();
}

int TTovTreeStrings::Count() const
{
    return m_owner.Count();
}

void* TTovTreeStrings::GetObject(int index) const
{
    return m_owner.GetNodeFromIndex(index)->Data();
}

void TTovTreeStrings::PutObject(int index, void* object)
{
    m_owner.GetNodeFromIndex(index)->SetData(object);
}

int TTovTreeStrings::Add(std::string_view line)
{
    const int index = m_owner.Count();
    if (line.size() == 1 && line[0] == '\x1A')
        return index;
    const std::size_t depth = std::min(line.find_first_not_of("\t "), line.size());
    const std::string caption(line.substr(depth));
    const auto level = static_cast<long long>(depth);

    TTovTreeNode* reference = nullptr;
    if (index > 0) {
        reference = m_owner.Root(m_owner.RootCount() - 1);
        while (reference->GetLastChild())
            reference = reference->GetLastChild();
    }
    const long long referenceLevel = reference ? reference->Level() : 0;
    if (!reference || level > referenceLevel) {
        if (level - referenceLevel > 1)
            throw ETreeViewError("Invalid item level assignment");
        m_owner.AddChild(reference, caption);
    } else {
        TTovTreeNode* parent = reference;
        for (long long climb = referenceLevel - level + 1; climb > 0 && parent; --climb)
            parent = parent->Parent();
        m_owner.AddChild(parent, caption);
    }
    return index;
}

void TTovTreeStrings::Insert(int index, std::string caption)
{
    m_owner.Insert(m_owner.GetNodeFromIndex(index), std::move(caption));
}

void TTovTreeStrings::Delete(int index)
{
    m_owner.Delete(m_owner.GetNodeFromIndex(index));
}

void TTovTreeStrings::Clear()
{
    m_owner.Clear();
}

void TTovTreeStrings::SetUpdateState(bool updating)
{
    if (updating)
        m_owner.BeginUpdate();
    else
        m_owner.EndUpdate();
}
