#include "tools/PlvToolCollection.h"

#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

void LoadCollection(TTovTreeNodes& nodes, const std::string& fileName)
{
    if (LoadFromFile(nodes, fileName) == LoadResult::NotACollection)
        throw EReadError("Invalid format");
}

int CountLinks(const TTovTreeNodes& nodes)
{
    int links = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        links += node->LinkAddresses().Count();
    return links;
}
