#include "StrokeOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace brenlow {

namespace {

// One segment's stroke: a rectangle (corners in order round it).
struct Quad {
    std::array<QPointF, 4> corner;
    double x0 = 0, x1 = 0;
};

// Widens [top, bottom] by the quad's cross-section at x (nothing when it does not reach x).
void slice(const Quad &q, double x, double &top, double &bottom)
{
    for (int e = 0; e < 4; ++e) {
        const QPointF &p = q.corner[e], &r = q.corner[(e + 1) % 4];
        const double lo = std::min(p.x(), r.x()), hi = std::max(p.x(), r.x());
        if (x < lo || x > hi)
            continue;
        if (hi - lo < 1e-9) {
            top = std::min({top, p.y(), r.y()});
            bottom = std::max({bottom, p.y(), r.y()});
            continue;
        }
        const double y = p.y() + (x - p.x()) * (r.y() - p.y()) / (r.x() - p.x());
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
}

void outlineStretch(const QPointF *points, qsizetype count, double halfWidth, double left, double right,
                    QList<QPolygonF> &out)
{
    const double r = halfWidth;
    std::vector<Quad> quads;
    std::vector<QPointF> ends;
    std::vector<double> xs;
    quads.reserve(count);
    ends.reserve(count);
    xs.reserve(8 * count + 16);
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF b = points[i];
        if (b.x() + r >= left && b.x() - r <= right) {
            ends.push_back(b);
            for (double x : {b.x() - r, b.x(), b.x() + r})
                if (x >= left && x <= right)
                    xs.push_back(x);
        }
        if (i == 0)
            continue;
        const QPointF a = points[i - 1];
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        if (!(length > 0))
            continue;
        const QPointF n = QPointF(-d.y(), d.x()) * (r / length);
        Quad q{{a + n, b + n, b - n, a - n}};
        q.x0 = std::min({q.corner[0].x(), q.corner[1].x(), q.corner[2].x(), q.corner[3].x()});
        q.x1 = std::max({q.corner[0].x(), q.corner[1].x(), q.corner[2].x(), q.corner[3].x()});
        if (q.x1 < left || q.x0 > right)
            continue;
        quads.push_back(q);
        for (const QPointF &c : q.corner)
            if (c.x() >= left && c.x() <= right)
                xs.push_back(c.x());
    }
    if (quads.empty() && ends.empty())
        return;
    double from = INFINITY, to = -INFINITY;
    for (const Quad &q : quads) {
        from = std::min(from, q.x0);
        to = std::max(to, q.x1);
    }
    for (const QPointF &p : ends) {
        from = std::min(from, p.x() - r);
        to = std::max(to, p.x() + r);
    }
    from = std::max(from, left);
    to = std::min(to, right);
    if (!(to > from))
        return;
    // The outline bends at the rectangles' corners, along the round ends and
    // where edges cross: samples at the corners and ends and every half pixel
    // keep it within a small fraction of a pixel.
    xs.push_back(from);
    xs.push_back(to);
    for (double x = std::ceil(from * 2) / 2; x < to; x += 0.5)
        xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end(), [](double a, double b) { return b - a < 1e-6; }), xs.end());

    const qsizetype samples = qsizetype(xs.size());
    std::vector<double> top(samples, INFINITY), bottom(samples, -INFINITY);
    for (const QPointF &p : ends) {
        auto k = std::lower_bound(xs.begin(), xs.end(), p.x() - r) - xs.begin();
        for (; k < samples && xs[k] <= p.x() + r; ++k) {
            const double dx = xs[k] - p.x();
            const double h = std::sqrt(std::max(0.0, r * r - dx * dx));
            top[k] = std::min(top[k], p.y() - h);
            bottom[k] = std::max(bottom[k], p.y() + h);
        }
    }
    for (const Quad &q : quads) {
        auto k = std::lower_bound(xs.begin(), xs.end(), q.x0) - xs.begin();
        for (; k < samples && xs[k] <= q.x1; ++k)
            slice(q, xs[k], top[k], bottom[k]);
    }
    // Upper edge left to right, lower edge back.
    QPolygonF outline;
    outline.reserve(2 * samples);
    for (qsizetype k = 0; k < samples; ++k)
        if (top[k] <= bottom[k])
            outline.append(QPointF(xs[k], top[k]));
    for (qsizetype k = samples - 1; k >= 0; --k)
        if (top[k] <= bottom[k])
            outline.append(QPointF(xs[k], bottom[k]));
    if (outline.size() >= 3)
        out.append(outline);
}

} // namespace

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
