#pragma once
// Generated inputs for the line chart's pixel filler (fillStrokeOutline) and
// their picture by Qt's own filler, shared by the differential test and the
// fuzz target. A case is drawn from a stream of numbers: a seeded generator
// for the test, the fuzzer's bytes for the fuzz target.
//
// Lines are laid out in the picture's pixels first, then mapped back through
// the case's transform, so that a hundredfold zoom still reaches the picture:
// inside it, across each of its edges, wholly above, below, left or right of
// it, steep from far above to far below, flat on a pixel row, and now and then
// through a point that is not a finite number.

#include "datalogging/chart/StrokeOutline.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QVector>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <array>
#include <functional>
#include <limits>
#include <random>

namespace brenlow::test {

// How far a channel of the filler's pixel may lie from Qt's: Qt's filler
// places the outline's corners on a sub-pixel grid of its own, so where long,
// slightly slanted edges cross a pixel its share is off by up to 5 of 255
// (the filler's share there matches a 200 × 200 point sample of the outline).
constexpr int kShadeTolerance = 6;

struct StrokeFillCase {
    QSize size;
    QRect clip;
    QVector<QPointF> line;
    double halfWidth = 1.5, left = 0, right = 0;
    QTransform toPixels;
    QColor color, backgroundColor;

    QImage background() const
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(backgroundColor);
        return image;
    }

    // The background with the outline that strokeOutline gives filled over
    // it by Qt within the clip: each stretch of the line between points that
    // are not finite numbers as one shape, one stretch after the other.
    QImage qtPicture() const
    {
        QImage image = background();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(clip);
        p.setTransform(toPixels);
        QVector<QPointF> stretch;
        const auto fill = [&] {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            for (const QPolygonF &outline : strokeOutline(stretch, halfWidth, left, right))
                path.addPolygon(outline);
            p.fillPath(path.simplified(), color);
            stretch.clear();
        };
        for (const QPointF &point : line) {
            if (std::isfinite(point.x()) && std::isfinite(point.y()))
                stretch.append(point);
            else
                fill();
        }
        fill();
        return image;
    }

    QString describe() const
    {
        return QStringLiteral("%1×%2 picture, clip %3,%4 %5×%6, scale %7×%8 shift %9,%10, pen %11, %12 points, x %13..%14")
            .arg(size.width())
            .arg(size.height())
            .arg(clip.x())
            .arg(clip.y())
            .arg(clip.width())
            .arg(clip.height())
            .arg(toPixels.m11())
            .arg(toPixels.m22())
            .arg(toPixels.dx())
            .arg(toPixels.dy())
            .arg(halfWidth)
            .arg(line.size())
            .arg(left)
            .arg(right);
    }
};

// Draws a case from `next`, a source of 32-bit numbers.
inline StrokeFillCase strokeFillCase(const std::function<quint32()> &next)
{
    const auto pick = [&](quint32 n) { return int(next() % n); };
    const auto unit = [&] { return double(next() % 1000001) / 1000000.0; }; // 0..1
    // Every number is drawn in its own statement: the order in which one
    // expression evaluates its calls is the compiler's, and the test and the
    // fuzz target are built by different compilers.
    const auto draws = [&](int count, quint32 n) {
        std::array<int, 4> out{};
        for (int i = 0; i < count; ++i)
            out[size_t(i)] = pick(n);
        return out;
    };
    const auto reals = [&](int count) {
        std::array<double, 4> out{};
        for (int i = 0; i < count; ++i)
            out[size_t(i)] = unit();
        return out;
    };
    StrokeFillCase c;

    static const QSize sizes[] = {{1, 1}, {1, 37}, {37, 1}, {5, 5}, {64, 48}, {200, 120}, {320, 200}, {160, 300}};
    c.size = pick(25) == 0 ? QSize(900, 600) : sizes[pick(8)];
    const int w = c.size.width(), h = c.size.height();

    switch (pick(5)) {
    case 0: { // inside
        const int x = pick(w), y = pick(h), cw = 1 + pick(w), ch = 1 + pick(h);
        c.clip = QRect(x, y, cw, ch) & QRect(0, 0, w, h);
        break;
    }
    case 1: { // hanging over the picture's edges
        const auto d = draws(4, 40);
        c.clip = QRect(-d[0], -d[1], w + 2 * d[2], h + 2 * d[3]);
        break;
    }
    case 2: { // beside the picture
        const int x = w + pick(20), y = pick(h);
        c.clip = QRect(x, y, 10, 10);
        break;
    }
    default:
        c.clip = QRect(0, 0, w, h);
    }

    switch (pick(6)) {
    case 0: c.toPixels = QTransform(); break;
    case 1: c.toPixels = QTransform::fromTranslate(0.5, 0.5); break;
    case 2: c.toPixels = QTransform(2, 0, 0, 1.5, 0.75, -3); break;
    case 3: {
        const auto r = reals(2);
        c.toPixels = QTransform(100, 0, 0, 100, -100 * (r[0] * 7), -100 * (r[1] * 3));
        break;
    }
    case 4: {
        const auto r = reals(2);
        c.toPixels = QTransform(0.25, 0, 0, 0.3, r[0] * 10, r[1] * 10);
        break;
    }
    default: {
        const auto r = reals(4);
        c.toPixels = QTransform(1 + r[0], 0, 0, 1 + r[1], r[2] * 4 - 2, r[3] * 4 - 2);
    }
    }
    static const double halves[] = {0.5, 1, 1.5, 3};
    // The pen is in the line's units: a hundredfold zoom draws a wide band.
    c.halfWidth = halves[pick(4)];
    const double penPixels = c.halfWidth * c.toPixels.m22();

    // The line in pixels: where it starts and ends across the picture.
    const double xs[] = {-3.0 * w - 10, -0.5 * w - 5, 0.25 * w, w * 0.5, w * 1.0 + 2, 3.0 * w + 10};
    const int from = pick(4), to = 2 + pick(4);
    const auto jitter = reals(2);
    double x0 = xs[from] + jitter[0] * 3, x1 = xs[to] + jitter[1] * 3;
    if (x1 < x0)
        std::swap(x0, x1);
    const int count = 2 + pick(pick(8) == 0 ? 600 : 120);
    const int shape = pick(7);
    const double far = 5.0 * h + 4 * penPixels + 20;
    double y = unit() * h;
    QVector<QPointF> pixels;
    pixels.reserve(count);
    for (int i = 0; i < count; ++i) {
        double x = x0 + (x1 - x0) * i / (count - 1);
        if (pick(10) == 0 && !pixels.isEmpty())
            x = pixels.last().x(); // upright
        switch (shape) {
        case 0: y = -penPixels - 2 - unit() * far; break;           // wholly above
        case 1: y = h + penPixels + 2 + unit() * far; break;        // wholly below
        case 2: y = (i % 2 ? -far : h + far) * (0.5 + unit()); break; // steep, across from far above to far below
        case 3: y = std::floor(h / 2.0) + (pick(2) ? 0.5 : 0); break; // flat, on or between pixel rows
        case 4: y += (unit() - 0.5) * h * 0.4; break;               // wandering, in and out
        case 5: y = h / 2.0 + (unit() - 0.5) * 3 * h; break;         // jumping across the edges
        default: y = unit() * h;                                     // inside
        }
        pixels.append({x, y});
    }
    const QTransform toLine = c.toPixels.inverted();
    for (const QPointF &p : pixels)
        c.line.append(toLine.map(p));

    // Now and then a point that is not a finite number.
    if (pick(6) == 0 && !c.line.isEmpty()) {
        const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
        const double bad[] = {inf, -inf, nan};
        QPointF &p = c.line[pick(quint32(c.line.size()))];
        (pick(2) ? p.rx() : p.ry()) = bad[pick(3)];
    }

    // The span outlined: the clip's, with the pen's reach and two pixels
    // around it, as the chart asks; or a narrower one.
    const QRectF clipInLine = toLine.mapRect(QRectF(c.clip));
    c.left = clipInLine.left() - c.halfWidth - 2;
    c.right = clipInLine.right() + c.halfWidth + 2;
    if (pick(4) == 0) {
        const double span = c.right - c.left;
        c.left += span * unit() * 0.4;
        c.right -= span * unit() * 0.4;
    }

    static const QColor colors[] = {QColor(200, 60, 140), QColor(0, 0, 0), QColor(30, 120, 250, 128),
                                    QColor(255, 255, 255, 40)};
    c.color = colors[pick(4)];
    static const QColor backgrounds[] = {Qt::transparent, Qt::white, QColor(20, 80, 20, 100)};
    c.backgroundColor = backgrounds[pick(3)];
    return c;
}

inline StrokeFillCase strokeFillCase(quint32 seed)
{
    std::mt19937 random(seed);
    return strokeFillCase([&random] { return quint32(random()); });
}

// The fuzzer's bytes, four at a time; zero once they run out.
inline StrokeFillCase strokeFillCase(const uint8_t *data, size_t size)
{
    size_t at = 0;
    return strokeFillCase([&] {
        quint32 value = 0;
        if (at + 4 <= size)
            std::memcpy(&value, data + at, 4);
        at += 4;
        return value;
    });
}

} // namespace brenlow::test
