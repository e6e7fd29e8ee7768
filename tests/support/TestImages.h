#pragma once
// The one way tests make a picture: a PNG file's bytes of a plain colour, for
// company logos in the database and for the report engine's images.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <string>

namespace korva::test {

inline QByteArray PngImage(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The same bytes as a string, as a blob travels through the database layer.
inline std::string PngLogo(int width, int height, const QColor& color)
{
    const QByteArray png = PngImage(width, height, color);
    return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

} // namespace korva::test
