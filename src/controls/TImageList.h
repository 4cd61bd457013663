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

    // Scaled to the list's size; returns the new image's position.
    int Add(const QPixmap& image);
    void Delete(int index);
    void Clear();
    // A null pixmap for a position outside the list (-1 shows none).
    QPixmap Image(int index) const;

Q_SIGNALS:
    void changed();

private:
    int m_width;
    int m_height;
    std::vector<QPixmap> m_images;
};
