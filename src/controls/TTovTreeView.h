#pragma once

#include "controls/TCustomTovTreeTreeView.h"
#include "model/TTovTreeStrings.h"

#include <iosfwd>
#include <string>

// The category tree as windows place it: the control with its collection file entry points.
class TTovTreeView : public TCustomTovTreeTreeView
{
    Q_OBJECT

public:
    explicit TTovTreeView(QWidget* parent = nullptr);

    // Each reads or writes the whole collection; errors go to the caller, and so does a file
    // that is no collection.
    LoadResult LoadFromFile(const std::string& fileName);
    LoadResult LoadFromStream(std::istream& in);
    void SaveToFile(const std::string& fileName) const;
    void SaveToStream(std::ostream& out) const;
};
