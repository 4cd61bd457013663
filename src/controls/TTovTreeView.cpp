/*
 * Forwards each load and save to the free collection functions of the same name, passing the
 * control's own Items(), so the whole tree is read or written and every result or exception
 * reaches the caller unchanged.
 */
#include "controls/TTovTreeView.h"

#include "model/CollectionFile.h"

TTovTreeView::TTovTreeView(QWidget* parent) : TCustomTovTreeTreeView(parent) {}

LoadResult TTovTreeView::LoadFromFile(const std::string& fileName)
{
    // The leading :: calls the free function; without it the call would resolve to this member.
    return ::LoadFromFile(Items(), fileName);
}

LoadResult TTovTreeView::LoadFromFile(const std::string& fileName,
                                      std::optional<platform::FileIdentity>& identity)
{
    return ::LoadFromFile(Items(), fileName, identity);
}

LoadResult TTovTreeView::LoadFromStream(std::istream& in)
{
    return ::LoadFromStream(Items(), in);
}

void TTovTreeView::SaveToFile(const std::string& fileName) const
{
    ::SaveToFile(Items(), fileName);
}

void TTovTreeView::SaveToStream(std::ostream& out) const
{
    ::SaveToStream(Items(), out);
}
