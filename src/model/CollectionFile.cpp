#include "model/CollectionFile.h"

#include "model/TTovTreeNodes.h"
#include "model/TTovTreeStrings.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/SaveFile.h"

#include <filesystem>
#include <fstream>

void LoadFromFile(TTovTreeNodes& nodes, const std::string& fileName)
{
    std::error_code error;
    std::ifstream in;
    if (!std::filesystem::is_directory(fileName, error))
        in.open(fileName, std::ios::binary);
    if (!in.is_open())
        throw EFOpenError(formatMessage("Cannot open file %s", fileName));
    TTovTreeStrings(nodes).LoadTreeFromStream(in, fileName);
}

void LoadFromStream(TTovTreeNodes& nodes, std::istream& in)
{
    TTovTreeStrings(nodes).LoadTreeFromStream(in);
}

void SaveToFile(const TTovTreeNodes& nodes, const std::string& fileName)
{
    platform::SaveFile file(fileName);
    try {
        SaveToStream(nodes, file.Stream());
    } catch (const EWriteError&) {
        // The stream stopped at the system's refusal; its reason is the one to show.
        throw EWriteError("Cannot write file " + fileName + ": " + platform::LastSystemError());
    }
    file.Commit();
}

void SaveToStream(const TTovTreeNodes& nodes, std::ostream& out)
{
    TTovTreeStrings(const_cast<TTovTreeNodes&>(nodes)).SaveTreeToStream(out);
}
