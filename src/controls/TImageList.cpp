/*
 * Keeps every added image twice, at the same position in two vectors. One copy is fitted to the
 * list's size; the other is prepared for the current device pixel ratio. Image hands out the
 * prepared copy, and SetDevicePixelRatio rebuilds all prepared copies from the fitted ones. Add,
 * SetDevicePixelRatio, Clear and an in-range Delete emit changed().
 */
#include "controls/TImageList.h"

#include <QGuiApplication>

#include <cmath>

TImageList::TImageList(QObject* parent, int width, int height)
    : QObject(parent), m_width(width), m_height(height), m_ratio(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0)
{
}

QPixmap TImageList::forScreen(const QPixmap& image) const
{
    // Null images, and ratios of 1 or less, pass through unchanged.
    if (image.isNull() || m_ratio <= 1.0)
        return image;
    // Whole device pixels for each pixel of the image: nearest neighbour, no blur.
    const qreal ratio = std::ceil(m_ratio);
    QPixmap sharp = image.scaled(static_cast<int>(m_width * ratio), static_cast<int>(m_height * ratio),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
    sharp.setDevicePixelRatio(ratio);
    return sharp;
}

int TImageList::Add(const QPixmap& image)
{
    // Images already at the list's size, and null ones, are stored as given; others are stretched
    // without keeping their aspect ratio.
    const QPixmap fitted =
        image.size() == QSize(m_width, m_height) || image.isNull()
            ? image
            : image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_sources.push_back(fitted);
    m_images.push_back(forScreen(fitted));
    Q_EMIT changed();
    return Count() - 1;
}

void TImageList::SetDevicePixelRatio(qreal ratio)
{
    m_ratio = ratio;
    // Rebuilt from the fitted sources rather than the prepared copies, so repeated ratio changes
    // never scale an already scaled image.
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        m_images[i] = forScreen(m_sources[i]);
    Q_EMIT changed();
}

void TImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Both vectors lose the same position, keeping them in step; an index outside the list changes
    // nothing and emits nothing.
    m_images.erase(m_images.begin() + index);
    m_sources.erase(m_sources.begin() + index);
    Q_EMIT changed();
}

void TImageList::Clear()
{
    m_images.clear();
    m_sources.clear();
    Q_EMIT changed();
}

QPixmap TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images[static_cast<std::size_t>(index)];
}
