#pragma once

#include <QObject>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TImageList;

// The category icons: each icon file's name and its image at the same position, and the
// position of a name. A category keeps its icon's file name; the tree shows the image at the
// position that name has here.
class TIconSet : public QObject
{
    Q_OBJECT

public:
    explicit TIconSet(QObject* parent = nullptr);

    // One icon file of the folder; a file that cannot be read gives an empty image, so names
    // and images stay in step.
    void Add(const std::string& folder, const std::string& fileName);
    void Clear();

    int Count() const { return static_cast<int>(m_names.size()); }
    const std::vector<std::string>& Names() const { return m_names; }
    // The name at `index`; an empty one outside the set.
    std::string Name(int index) const;
    // The position of an icon file's name, -1 when no icon has it (an empty name included).
    int IndexOf(std::string_view name) const;
    TImageList* Images() const { return m_images; }

private:
    TImageList* m_images;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, int> m_indexes;
};
