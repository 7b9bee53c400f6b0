#pragma once
// Pictures the windows load from the graphics folder by file name.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstddef>

// The picture of the graphics folder with that file name, the name matched
// without regard to letter case ("Red Led.bmp" finds "Red LED.bmp"). A null
// picture when no file matches or it cannot be read; Failure then says which
// and where.
QImage LoadGraphicsPicture(const QByteArray& name, QByteArray* failure = nullptr);

// The picture with the colour of its bottom-left pixel made transparent, as
// a bitmap with an automatic transparent colour is drawn.
QImage WithTransparentCorner(const QImage& image);

// GetGraphicsFolder(), for the template below.
QString CurrentGraphicsFolder();

// The pictures a family's panels or tiles share, process-wide. One policy
// for every such cache: the pictures count as loaded for the graphics
// folder they were read from, files that could not be read included; once
// the graphics folder is another (a new data folder), they count as not
// loaded and the next load reads that folder.
template <std::size_t Count>
class TSharedPictures {
public:
    std::array<QImage, Count> Images;

    bool Loaded() const { return m_loaded && m_folder == CurrentGraphicsFolder(); }
    // The pictures were just read from the graphics folder.
    void SetLoaded()
    {
        m_folder = CurrentGraphicsFolder();
        m_loaded = true;
    }
    void Free()
    {
        Images.fill(QImage());
        m_folder.clear();
        m_loaded = false;
    }
    const QImage& Picture(int picture) const
    {
        static const QImage none;
        return picture >= 0 && std::size_t(picture) < Count ? Images[std::size_t(picture)] : none;
    }

private:
    QString m_folder;
    bool m_loaded = false;
};
