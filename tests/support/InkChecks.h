#pragma once
// Checks on what a screen really drew: where the ink of a text or a glyph
// stands in a grabbed picture, and which way it reads or points.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace brenlow::test {

// A pixel is ink when it is darker than the background by more than `margin`.
inline bool isInk(QRgb pixel, QRgb background, int margin = 60)
{
    return qGray(pixel) < qGray(background) - margin;
}

// The bounding box of the ink within `area` of the image; null when none.
// The background is the colour at the area's top-left corner.
inline QRect inkBox(const QImage &image, QRect area = {}, int margin = 60)
{
    if (area.isNull())
        area = image.rect();
    area &= image.rect();
    const QRgb background = image.pixel(area.topLeft());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y), background, margin))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The ink of `area` cut to its box, as a mask of black on white.
inline QImage inkMask(const QImage &image, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    const QRect box = inkBox(image, area);
    QImage mask(box.size().expandedTo(QSize(1, 1)), QImage::Format_Grayscale8);
    mask.fill(Qt::white);
    const QRgb background = image.pixel(area.topLeft());
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (isInk(image.pixel(box.x() + x, box.y() + y), background))
                mask.setPixel(x, y, 0);
    return mask;
}

// The share of pixels that differ between two masks, laid over each other at
// their top-left corners (over the larger of the two).
inline double maskDifference(const QImage &a, const QImage &b)
{
    const int w = std::max(a.width(), b.width());
    const int h = std::max(a.height(), b.height());
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inkA = x < a.width() && y < a.height() && qGray(a.pixel(x, y)) < 128;
            const bool inkB = x < b.width() && y < b.height() && qGray(b.pixel(x, y)) < 128;
            differ += inkA != inkB;
        }
    return double(differ) / std::max(1, w * h);
}

// One line of text drawn black on white in a paragraph of that direction.
inline QImage drawnText(const QString &text, const QFont &font, QSize size, Qt::LayoutDirection direction)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setLayoutDirection(direction);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    return image;
}

// Whether the ink of `area` in `shown` reads as `text` does in a right-to-left
// paragraph (a Hebrew name, then its unit at its left) rather than as in a
// left-to-right one (the unit first for a right-to-left reader).
inline bool readsRightToLeft(const QImage &shown, QRect area, const QString &text, const QFont &font)
{
    const QImage mask = inkMask(shown, area);
    // The two readings of the bare text: without the marks (isolates) that
    // would fix its order whatever the paragraph's direction.
    QString bare = text;
    bare.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    const QSize room(std::max(area.width(), mask.width() + 20), std::max(area.height(), mask.height() + 10));
    const double rtl = maskDifference(mask, inkMask(drawnText(bare, font, room, Qt::RightToLeft)));
    const double ltr = maskDifference(mask, inkMask(drawnText(bare, font, room, Qt::LeftToRight)));
    return rtl < ltr;
}

// Which way an arrow glyph ("‹", "›") in `area` points: −1 left, +1 right, 0
// when it cannot tell. The tip stands at the glyph's middle height, its two
// ends at its top and bottom.
inline int pointing(const QImage &image, QRect area = {})
{
    const QRect box = inkBox(image, area);
    if (box.height() < 4)
        return 0;
    const QRgb background = image.pixel((area.isNull() ? image.rect() : area).topLeft());
    auto meanX = [&](int top, int bottom) {
        double sum = 0;
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (isInk(image.pixel(x, y), background)) {
                    sum += x;
                    ++count;
                }
        return count ? sum / count : 0.0;
    };
    const int quarter = std::max(1, box.height() / 4);
    const int middle = box.center().y();
    const double tip = meanX(middle - quarter / 2, middle + quarter / 2);
    const double ends = (meanX(box.top(), box.top() + quarter - 1) + meanX(box.bottom() - quarter + 1, box.bottom())) / 2;
    if (std::abs(tip - ends) < 1)
        return 0;
    return tip < ends ? -1 : 1;
}

} // namespace brenlow::test
