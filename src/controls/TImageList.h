#pragma once

#include <QObject>
#include <QPixmap>

#include <vector>

// Images shown by position, as the icon list of the categories. Controls that show images from
// it follow its changes and stop using it when it is destroyed.
class TImageList : public QObject
{
    Q_OBJECT

public:
    explicit TImageList(QObject* parent = nullptr, int width = 16, int height = 16);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }

    // Scaled to the list's size; returns the new image's position. On a screen of more than one
    // device pixel to the pixel, the image is kept enlarged by whole pixels, so small icons
    // stay sharp instead of being smeared by scaling at drawing time.
    int Add(const QPixmap& image);
    // The device pixels to a pixel that images are made for; the application's until set.
    qreal DevicePixelRatio() const { return m_ratio; }
    void SetDevicePixelRatio(qreal ratio);
    void Delete(int index);
    void Clear();
    // A null pixmap for a position outside the list (-1 shows none).
    QPixmap Image(int index) const;

Q_SIGNALS:
    void changed();

private:
    int m_width;
    int m_height;
    QPixmap forScreen(const QPixmap& image) const;

    std::vector<QPixmap> m_images;
    // The images as added, from which those for another ratio are made.
    std::vector<QPixmap> m_sources;
    qreal m_ratio;
};
