/*
 * Loads icon bitmaps into an owned image list and keeps each file name at the same position in a
 * parallel vector, plus a map from a name to its first position. Add pushes the image first and
 * then records the name, so every position means the same icon in both. Clear empties all three
 * together.
 */
#include "controls/TIconSet.h"

#include "controls/QtText.h"
#include "controls/TImageList.h"

#include <QBitmap>
#include <QImage>

namespace {

// A bitmap without a mask is transparent where it has the colour of its bottom left pixel.
QPixmap transparentBitmap(const QImage& image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // A null image, or one with its own alpha channel, is returned as converted; only opaque
    // bitmaps get a colour-key mask.
    if (image.isNull() || image.hasAlphaChannel())
        return pixmap;
    const QColor key = image.pixelColor(0, image.height() - 1);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(key.rgb(), Qt::MaskInColor)));
    return pixmap;
}

} // namespace

TIconSet::TIconSet(QObject* parent) : QObject(parent), m_images(new TImageList(this)) {}

void TIconSet::Add(const std::string& folder, const std::string& fileName)
{
    QImage image;
    image.load(toQString(folder + fileName), "BMP");
    QPixmap pixmap = transparentBitmap(image);
    if (pixmap.isNull()) {
        // Made at the list's size, so the list stores it without scaling.
        pixmap = QPixmap(m_images->Width(), m_images->Height());
        pixmap.fill(Qt::transparent);
    }
    m_images->Add(pixmap);
    // The first icon of a name keeps it.
    m_indexes.emplace(fileName, Count());
    // Pushed after the map entry, so Count() above still read the old size, which is the new
    // image's position. For example, for the third file added, Count() is 2, matching the list's
    // index 2.
    m_names.push_back(fileName);
}

void TIconSet::Clear()
{
    m_images->Clear();
    m_names.clear();
    m_indexes.clear();
}

std::string TIconSet::Name(int index) const
{
    return index >= 0 && index < Count() ? m_names[static_cast<std::size_t>(index)] : std::string();
}

int TIconSet::IndexOf(std::string_view name) const
{
    const auto found = m_indexes.find(std::string(name));
    return found == m_indexes.end() ? -1 : found->second;
}
