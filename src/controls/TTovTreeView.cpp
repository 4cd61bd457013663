#include "controls/TTovTreeView.h"

#include "model/CollectionFile.h"

TTovTreeView::TTovTreeView(QWidget* parent) : TCustomTovTreeTreeView(parent) {}

void TTovTreeView::LoadFromFile(const std::string& fileName)
{
    ::LoadFromFile(Items(), fileName);
}

void TTovTreeView::LoadFromStream(std::istream& in)
{
    ::LoadFromStream(Items(), in);
}

void TTovTreeView::SaveToFile(const std::string& fileName) const
{
    ::SaveToFile(Items(), fileName);
}

void TTovTreeView::SaveToStream(std::ostream& out) const
{
    ::SaveToStream(Items(), out);
}
