#pragma once
// Pictures of a window as the user sees it, and the comparisons the screen
// tests make on them: what a popup covers, what a backdrop lets through.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace brenlow::test {

// The whole window that holds widget, at one pixel per point.
inline QImage windowPicture(QWidget *widget)
{
    return widget->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The widget's place in its window.
inline QRect placeInWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// How many pixels of rect differ between the two pictures by more than
// tolerance in some channel.
inline int differingPixels(const QImage &a, const QImage &b, QRect rect, int tolerance)
{
    rect &= a.rect() & b.rect();
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++count;
        }
    return count;
}

// The picture under a black veil of this opacity (0 to 255).
inline QImage veiled(const QImage &picture, int alpha)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    const double keep = 1.0 - alpha / 255.0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            out.setPixel(x, y, qRgb(int(qRed(p) * keep + 0.5), int(qGreen(p) * keep + 0.5), int(qBlue(p) * keep + 0.5)));
        }
    return out;
}

// The mean red, green and blue of rect.
inline std::array<double, 3> meanColour(const QImage &picture, QRect rect)
{
    rect &= picture.rect();
    std::array<double, 3> sum{};
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    const double n = std::max(1, rect.width() * rect.height());
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

// The largest difference of the two means over the three channels.
inline double meanDistance(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

} // namespace brenlow::test
