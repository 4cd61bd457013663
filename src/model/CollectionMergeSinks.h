#pragma once

#include "model/CollectionRecordWriter.h"
#include "model/TTovTreeNodes.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Where the merge puts its result. It gives the merged categories in tree order, each as
// Category(parent, caption, image name, number of links), which returns what the category's links
// and children take as their parent, then Link(category, address, description) for each of its
// links in order, then Children(category, number of children); then Finish().
namespace merge_detail {

// Builds the merged collection's nodes.
class TreeSink
{
public:
    explicit TreeSink(TTovTreeNodes& out) : m_out(out)
    {
        m_out.Clear();
        m_out.BeginUpdate();
    }
    TreeSink(const TreeSink&) = delete;
    TreeSink& operator=(const TreeSink&) = delete;

    TTovTreeNode* Category(TTovTreeNode* parent, std::string_view caption, std::string_view image,
                           std::size_t links)
    {
        TTovTreeNode* node = m_out.AddChild(parent, std::string(caption));
        if (!image.empty())
            node->SetImageName(std::string(image));
        node->LinkAddresses().Reserve(static_cast<int>(links));
        node->LinkDescriptions().Reserve(static_cast<int>(links));
        return node;
    }
    void Link(TTovTreeNode* category, std::string_view address, std::string_view description)
    {
        category->LinkAddresses().Add(address);
        category->LinkDescriptions().Add(description);
    }
    void Children(TTovTreeNode*, std::size_t) {}
    void Finish() { m_out.EndUpdate(); }

private:
    TTovTreeNodes& m_out;
};

// Writes the merged collection as a collection file.
class FileSink
{
public:
    explicit FileSink(std::ostream& out) : m_writer(out) {}

    std::nullptr_t Category(std::nullptr_t, std::string_view caption, std::string_view image,
                            std::size_t links)
    {
        m_writer.WriteCategory(caption, image, links);
        return nullptr;
    }
    void Link(std::nullptr_t, std::string_view address, std::string_view description)
    {
        m_writer.WriteLink(address, description);
    }
    void Children(std::nullptr_t, std::size_t children) { m_writer.WriteChildCount(children); }
    void Finish() { m_writer.Flush(); }

private:
    CollectionRecordWriter m_writer;
};

} // namespace merge_detail
