#pragma once

// Reading screenshots: how far two colours lie apart, their contrast ratio
// as the web's accessibility guidelines define it, and how much of a
// rectangle is drawn in something other than its surface; and the one-colour
// app icons the tests' servers hand out, whose colour a screenshot then finds.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orbelin::test {

// The largest difference of the two colours in any one channel.
inline int colourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The relative luminance of a colour: 0 for black, 1 for white.
inline double relativeLuminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels of rect (within the image) that are far from the surface colour.
inline int inked(const QImage &img, const QRect &rect, QRgb surface)
{
    int n = 0;
    const QRect r = rect.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colourDistance(img.pixel(x, y), surface) > 80;
    return n;
}

// An app icon: a square of one colour, as a PNG.
inline QByteArray iconPng(QRgb colour)
{
    QImage icon(80, 80, QImage::Format_RGB32);
    icon.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return png;
}

} // namespace orbelin::test
