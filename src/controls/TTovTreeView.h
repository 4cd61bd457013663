#pragma once

#include "controls/TCustomTovTreeTreeView.h"
#include "model/TTovTreeStrings.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace platform {
struct FileIdentity;
}

// The category tree as windows place it: the control with its collection file entry points.
class TTovTreeView : public TCustomTovTreeTreeView
{
    Q_OBJECT

public:
    explicit TTovTreeView(QWidget* parent = nullptr);

    // Each reads or writes the whole collection; errors go to the caller, and so does a file
    // that is no collection.
    LoadResult LoadFromFile(const std::string& fileName);
    // The same, also giving what the file held as it was read (see ::LoadFromFile).
    LoadResult LoadFromFile(const std::string& fileName, std::optional<platform::FileIdentity>& identity);
    LoadResult LoadFromStream(std::istream& in);
    void SaveToFile(const std::string& fileName) const;
    void SaveToStream(std::ostream& out) const;
};
