#pragma once

// Reading screenshots: how far two colours lie apart, and how much of a
// rectangle is drawn in something other than its surface.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <algorithm>
#include <cstdlib>

namespace orbelin::test {

// The largest difference of the two colours in any one channel.
inline int colourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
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

} // namespace orbelin::test
