#include "controls/TImageList.h"

TImageList::TImageList(QObject* parent, int width, int height)
    : QObject(parent), m_width(width), m_height(height)
{
}

int TImageList::Add(const QPixmap& image)
{
    m_images.push_back(
        image.size() == QSize(m_width, m_height) || image.isNull()
            ? image
            : image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    Q_EMIT changed();
    return Count() - 1;
}

void TImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_images.erase(m_images.begin() + index);
    Q_EMIT changed();
}

void TImageList::Clear()
{
    m_images.clear();
    Q_EMIT changed();
}

QPixmap TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images[static_cast<std::size_t>(index)];
}
