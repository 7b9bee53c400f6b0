#pragma once
// Pictures the windows load from the graphics folder by file name.
#include <QByteArray>
#include <QImage>

// The picture of the graphics folder with that file name, the name matched
// without regard to letter case ("Red Led.bmp" finds "Red LED.bmp"). A null
// picture when no file matches or it cannot be read; Failure then says which
// and where.
QImage LoadGraphicsPicture(const QByteArray& name, QByteArray* failure = nullptr);

// The picture with the colour of its bottom-left pixel made transparent, as
// a bitmap with an automatic transparent colour is drawn.
QImage WithTransparentCorner(const QImage& image);
