#include "StrokeOutline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brenlow {

namespace {

// The outline is sampled every half pixel; it is filled in slabs 16 pixels
// wide (an outline of a few thousand corners fills far slower than the same
// in narrow pieces). Each slab reaches a pixel into the next: where two only
// met, the pixels they share would each be painted partly by both, and show
// as a pale seam across the line.
constexpr double kStep = 0.5;
constexpr double kSlabWidth = 16;
constexpr qsizetype kOverlap = 2; // samples: one pixel

// Where a slab starts: the pieces are cut at these x, whatever the outline's left.
double slabStart(double x) { return std::floor((x - 0.5) / kSlabWidth) * kSlabWidth + 0.5; }

void outlineStretch(const QPointF *points, qsizetype count, double r, double left, double right,
                    QList<QPolygonF> &out)
{
    double lo = INFINITY, hi = -INFINITY;
    for (qsizetype i = 0; i < count; ++i) {
        lo = std::min(lo, points[i].x());
        hi = std::max(hi, points[i].x());
    }
    const double x0 = std::floor(std::max(left, lo - r) / kStep) * kStep;
    const double x1 = std::min(right, hi + r);
    if (!(x1 >= x0))
        return;
    const qsizetype samples = qsizetype((x1 - x0) / kStep) + 1;
    std::vector<double> top(samples, INFINITY), bottom(samples, -INFINITY);
    auto first = [&](double x) { return std::max<qsizetype>(0, qsizetype(std::ceil((x - x0) / kStep))); };
    auto last = [&](double x) { return std::min<qsizetype>(samples - 1, qsizetype(std::floor((x - x0) / kStep))); };

    // A round pen covers the disc round every point and the rectangle along
    // every segment; a rectangle's ends lie within the discs, so its two long
    // sides are all that can reach beyond them. Where the line bends by less
    // than a tenth of a radian (along a curve) the disc adds less than a
    // hundredth of a pixel to the rectangles and is left out.
    auto straight = [&](qsizetype i) {
        if (i == 0 || i == count - 1)
            return false;
        const QPointF u = points[i] - points[i - 1], v = points[i + 1] - points[i];
        const double lu = u.x() * u.x() + u.y() * u.y(), lv = v.x() * v.x() + v.y() * v.y();
        const double dot = u.x() * v.x() + u.y() * v.y();
        return dot > 0 && dot * dot > 0.99 * lu * lv;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF p = points[i];
        if (p.x() + r < x0 || p.x() - r > x1 || straight(i))
            continue;
        for (qsizetype k = first(p.x() - r), e = last(p.x() + r); k <= e; ++k) {
            const double dx = x0 + k * kStep - p.x();
            const double h = std::sqrt(std::max(0.0, r * r - dx * dx));
            top[k] = std::min(top[k], p.y() - h);
            bottom[k] = std::max(bottom[k], p.y() + h);
        }
    }
    for (qsizetype i = 1; i < count; ++i) {
        QPointF a = points[i - 1], b = points[i];
        // Where the disc was left out, the side runs on a little along itself:
        // along a bend the sides of neighbouring segments part by a sliver
        // (under a tenth of the radius) on the outside, and a sample there must
        // still see both sides of the line.
        const bool straightBefore = straight(i - 1), straightAfter = straight(i);
        if (b.x() < a.x())
            std::swap(a, b);
        const QPointF d = b - a;
        if (!(d.x() > 0))
            continue; // upright: within the discs of its ends and their neighbours' sides
        const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
        const double runOn = std::max(kStep, 0.11 * r) * d.x() / length;
        double before = straightBefore ? runOn : 0, after = straightAfter ? runOn : 0;
        if (points[i].x() < points[i - 1].x())
            std::swap(before, after);
        const QPointF n = QPointF(-d.y(), d.x()) * (r / length);
        const double slope = d.y() / d.x();
        for (const QPointF &from : {a + n, a - n}) {
            const double to = from.x() + d.x();
            if (to + after < x0 || from.x() - before > x1)
                continue;
            for (qsizetype k = first(from.x() - before), e = last(to + after); k <= e; ++k) {
                const double y = from.y() + (x0 + k * kStep - from.x()) * slope;
                top[k] = std::min(top[k], y);
                bottom[k] = std::max(bottom[k], y);
            }
        }
    }

    // Upper edge left to right, lower edge back, slab by slab.
    auto slabOf = [](double x) { return slabStart(x); };
    auto addSlab = [&](qsizetype from, qsizetype to) {
        QPolygonF outline;
        outline.reserve(2 * (to - from + 1));
        for (qsizetype k = from; k <= to; ++k)
            if (top[k] <= bottom[k])
                outline.append(QPointF(x0 + k * kStep, top[k]));
        for (qsizetype k = to; k >= from; --k)
            if (top[k] <= bottom[k])
                outline.append(QPointF(x0 + k * kStep, bottom[k]));
        if (outline.size() >= 3)
            out.append(outline);
    };
    qsizetype from = 0;
    for (qsizetype k = 1; k < samples; ++k)
        if (slabOf(x0 + k * kStep) != slabOf(x0 + from * kStep)) {
            addSlab(from, std::min(samples - 1, k + kOverlap));
            from = k;
        }
    if (from < samples - 1)
        addSlab(from, samples - 1);
}

} // namespace

double outlineStartBefore(double x)
{
    // The slab before reaches a pixel into the next one: start a whole slab
    // before the one that holds the column two pixels before x.
    return slabStart(x - 2) - kSlabWidth;
}

QList<QPolygonF> strokeOutline(const QVector<QPointF> &line, double halfWidth, double left, double right)
{
    QList<QPolygonF> out;
    if (!(halfWidth > 0) || !(right > left))
        return out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool gap = i == line.size() || std::isnan(line[i].x()) || std::isnan(line[i].y());
        if (!gap)
            continue;
        if (i - start >= 2)
            outlineStretch(line.constData() + start, i - start, halfWidth, left, right, out);
        start = i + 1;
    }
    return out;
}

} // namespace brenlow
