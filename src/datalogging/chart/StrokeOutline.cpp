#include "StrokeOutline.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <array>
#include <climits>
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
constexpr double kFar = 1e12; // pixels

// Where a slab starts: the pieces are cut at these x, whatever the outline's left.
double slabStart(double x) { return std::floor((x - 0.5) / kSlabWidth) * kSlabWidth + 0.5; }

// The outline of one stretch of the line: its upper and lower edge sampled
// every kStep from x0 on (a sample with top > bottom holds nothing). The
// outline's edges run straight from one holding sample to the next.
struct Envelope {
    double x0 = 0;
    std::vector<double> top, bottom;
};

bool envelopeOf(const QPointF *points, qsizetype count, double r, double left, double right, Envelope &env)
{
    double lo = INFINITY, hi = -INFINITY;
    for (qsizetype i = 0; i < count; ++i) {
        lo = std::min(lo, points[i].x());
        hi = std::max(hi, points[i].x());
    }
    const double x0 = std::floor(std::max(left, lo - r) / kStep) * kStep;
    const double x1 = std::min(right, hi + r);
    if (!(x1 >= x0))
        return false;
    const qsizetype samples = qsizetype((x1 - x0) / kStep) + 1;
    env.x0 = x0;
    std::vector<double> &top = env.top, &bottom = env.bottom;
    top.assign(samples, INFINITY);
    bottom.assign(samples, -INFINITY);
    // Sample indices, bounded before they become integers: a point far
    // beyond the span may lie past any integer; an undefined place (a
    // segment too long for the numbers) covers no sample.
    auto first = [&](double x) {
        const double k = std::ceil((x - x0) / kStep);
        return std::isnan(k) ? samples : qsizetype(std::clamp(k, 0.0, double(samples)));
    };
    auto last = [&](double x) {
        const double k = std::floor((x - x0) / kStep);
        return std::isnan(k) ? qsizetype(-1) : qsizetype(std::clamp(k, -1.0, double(samples - 1)));
    };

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

    return true;
}

void outlineStretch(const QPointF *points, qsizetype count, double r, double left, double right,
                    QList<QPolygonF> &out)
{
    Envelope env;
    if (!envelopeOf(points, count, r, left, right, env))
        return;
    const double x0 = env.x0;
    const std::vector<double> &top = env.top, &bottom = env.bottom;
    const qsizetype samples = qsizetype(top.size());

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

// Calls `stretch` with each stretch of two or more points between gaps (a
// point that is not a finite number: undefined, or beyond every scale).
template<typename Stretch>
void forEachStretch(const QVector<QPointF> &line, Stretch &&stretch)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool gap = i == line.size() || !std::isfinite(line[i].x()) || !std::isfinite(line[i].y());
        if (!gap)
            continue;
        if (i - start >= 2)
            stretch(line.constData() + start, i - start);
        start = i + 1;
    }
}

// Each channel of the premultiplied pixel `x` times a / 255.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// The share of pixel row r, across a strip, that lies above a line running
// straight across the strip from y0 to y1 (y grows downwards): the mean of
// clamp(y - r, 0, 1) over the strip.
class Ramp {
public:
    // The mean is the same whichever way the line runs.
    Ramp(double y0, double y1)
        : m_y0(std::min(y0, y1)), m_y1(std::max(y0, y1)), m_flat(m_y1 - m_y0 < 1e-6), m_inverse(1 / (m_y1 - m_y0))
    {
    }
    double at(int row) const
    {
        if (m_flat)
            return std::clamp((m_y0 + m_y1) / 2 - row, 0.0, 1.0);
        const double a = m_y0 - row, b = m_y1 - row;
        return (integral(b) - integral(a)) * m_inverse;
    }
    // The rows the line passes (the share is 1 in rows before the first, 0 after the last).
    double firstRow() const { return std::floor(m_y0); }
    double lastRow() const { return std::floor(m_y1); }

private:
    static double integral(double y) { return y <= 0 ? 0.0 : y < 1 ? y * y / 2 : y - 0.5; }
    double m_y0, m_y1;
    bool m_flat;
    double m_inverse;
};

// Sums, pixel column by pixel column, the area of each pixel that strips of
// the outline cover, and lays the columns over the image a group at a time,
// row by row: the image's rows lie far apart in memory, and a column at a time
// would fetch every row anew for each column. The rows inside every strip of
// a whole column are kept as a run, covered wholly, and not summed row by row.
class ColumnCoverage {
public:
    static constexpr int kGroup = 16; // pixels: a cache line of the image's row

    ColumnCoverage(QImage &image, const QRect &clip, QRgb color)
        : m_bits(image.bits()), m_stride(image.bytesPerLine()), m_clip(clip), m_color(color),
          m_height(image.height()), m_cover(size_t(image.height()), 0.0f),
          m_alpha(size_t(image.height()) * kGroup, 0)
    {
    }
    ~ColumnCoverage() { flush(); }

    // The strip of pixel column `column`, `width` wide, between the upper
    // edge from t0 to t1 and the lower edge from b0 to b1 (t ≤ b).
    void add(int column, double width, double t0, double t1, double b0, double b1)
    {
        if (column != m_column) {
            endColumn();
            if (groupOf(column) != m_group) {
                blendGroup();
                m_group = groupOf(column);
            }
            m_column = column;
        }
        const Ramp top(t0, t1), bottom(b0, b1);
        const double firstRow = std::max<double>(m_clip.top(), top.firstRow());
        const double lastRow = std::min<double>(m_clip.bottom(), bottom.lastRow());
        if (!(firstRow <= lastRow))
            return;
        const int first = int(firstRow), last = int(lastRow);
        // Rows the upper edge passes, rows wholly inside, rows the lower edge
        // passes: all three within the clip's rows, wherever the edges run
        // beyond them.
        const int topEnd = int(std::clamp(top.lastRow(), double(first - 1), double(last)));
        const int bottomStart = int(std::clamp(bottom.firstRow(), double(topEnd + 1), double(last + 1)));
        for (int row = first; row <= topEnd; ++row) {
            const double below = row < bottom.firstRow() ? 1.0 : bottom.at(row);
            m_cover[size_t(row)] += float(width * (below - top.at(row)));
        }
        m_inside.push_back({topEnd + 1, bottomStart - 1, float(width)});
        for (int row = bottomStart; row <= last; ++row)
            m_cover[size_t(row)] += float(width * bottom.at(row));
        m_width += width;
        m_first = std::min(m_first, first);
        m_last = std::max(m_last, last);
    }

    void flush()
    {
        endColumn();
        blendGroup();
    }

private:
    struct Rows {
        int first = 0, last = -1;
    };

    static int groupOf(int column) { return column >= 0 ? column / kGroup : -1 - (-1 - column) / kGroup; }

    // The column's coverage as alpha into the group, but for its whole run.
    void endColumn()
    {
        if (m_first > m_last)
            return;
        Rows whole{m_first, m_last};
        for (const Inside &rows : m_inside) {
            whole.first = std::max(whole.first, rows.first);
            whole.last = std::min(whole.last, rows.last);
        }
        // Only strips across the column's whole width, with rows inside all
        // of them, make a whole run; otherwise every row is summed (an empty
        // intersection left as it is would count the strips' rows twice).
        if (!(m_width > 1 - 1e-6) || whole.first > whole.last)
            whole = Rows();
        const int at = m_column - m_group * kGroup;
        m_whole[size_t(at)] = whole;
        float *cover = m_cover.data();
        for (const Inside &rows : m_inside) {
            for (int row = rows.first; row <= std::min(rows.last, whole.first - 1); ++row)
                cover[row] += rows.width;
            for (int row = std::max(rows.first, whole.last + 1); row <= rows.last; ++row)
                cover[row] += rows.width;
        }
        m_inside.clear();
        m_width = 0;
        uchar *alpha = m_alpha.data() + size_t(at) * size_t(m_height);
        const auto toAlpha = [&](int from, int to) {
            for (int row = from; row <= to; ++row) {
                alpha[row] = uchar(std::clamp(int(cover[row] * 255 + 0.5f), 0, 255));
                cover[row] = 0;
            }
        };
        if (whole.first <= whole.last) {
            toAlpha(m_first, whole.first - 1);
            toAlpha(whole.last + 1, m_last);
        } else {
            toAlpha(m_first, m_last);
        }
        m_groupFirst = std::min(m_groupFirst, m_first);
        m_groupLast = std::max(m_groupLast, m_last);
        m_first = INT_MAX;
        m_last = INT_MIN;
    }

    void blendGroup()
    {
        if (m_groupFirst > m_groupLast)
            return;
        const uint color = m_color;
        const bool opaque = qAlpha(color) == 255;
        const int base = m_group * kGroup;
        const int left = std::max(m_clip.left(), base), right = std::min(m_clip.right(), base + kGroup - 1);
        for (int row = m_groupFirst; row <= m_groupLast; ++row) {
            uint *pixels = reinterpret_cast<uint *>(m_bits + qsizetype(row) * m_stride);
            uchar *alphas = m_alpha.data() + row;
            for (int x = left; x <= right; ++x) {
                const Rows &whole = m_whole[size_t(x - base)];
                uint alpha = 255;
                if (row < whole.first || row > whole.last) {
                    uchar &at = alphas[size_t(x - base) * size_t(m_height)];
                    alpha = at;
                    if (alpha == 0)
                        continue;
                    at = 0;
                }
                if (alpha == 255 && opaque) {
                    pixels[x] = color;
                    continue;
                }
                const uint source = alpha == 255 ? color : byteMul(color, alpha);
                pixels[x] = source + byteMul(pixels[x], 255 - qAlpha(source));
            }
        }
        m_whole.fill(Rows());
        m_groupFirst = INT_MAX;
        m_groupLast = INT_MIN;
    }

    uchar *m_bits;
    qsizetype m_stride;
    QRect m_clip;
    QRgb m_color;
    int m_height;
    // The column's coverage, its strips' rows between their edges, and how
    // much of its width the strips took.
    std::vector<float> m_cover;
    struct Inside {
        int first, last;
        float width;
    };
    std::vector<Inside> m_inside;
    double m_width = 0;
    // The group's alpha, column by column, and its columns' whole runs.
    std::vector<uchar> m_alpha;
    std::array<Rows, kGroup> m_whole{};
    int m_column = INT_MIN, m_group = INT_MIN;
    int m_first = INT_MAX, m_last = INT_MIN;
    int m_groupFirst = INT_MAX, m_groupLast = INT_MIN;
};

void fillEnvelope(const Envelope &env, const QTransform &toPixels, ColumnCoverage &coverage, const QRect &clip)
{
    const double sx = toPixels.m11(), sy = toPixels.m22(), dx = toPixels.dx(), dy = toPixels.dy();
    const qsizetype samples = qsizetype(env.top.size());
    qsizetype previous = -1;
    for (qsizetype k = 0; k < samples; ++k) {
        if (!(env.top[size_t(k)] <= env.bottom[size_t(k)]))
            continue;
        if (previous < 0) {
            previous = k;
            continue;
        }
        // Corners a million million pixels away or farther are taken at
        // that distance: the picture within the clip moves by far less than
        // a shade, and the arithmetic below stays within the numbers.
        const auto near = [](double v) { return std::clamp(v, -kFar, kFar); };
        const double x0 = near((env.x0 + previous * kStep) * sx + dx), x1 = near((env.x0 + k * kStep) * sx + dx);
        const double t0 = near(env.top[size_t(previous)] * sy + dy), t1 = near(env.top[size_t(k)] * sy + dy);
        const double b0 = near(env.bottom[size_t(previous)] * sy + dy), b1 = near(env.bottom[size_t(k)] * sy + dy);
        previous = k;
        if (!(x1 <= clip.left() || x0 >= clip.right() + 1) && x0 < x1 && std::isfinite(t0 + t1 + b0 + b1)) {
            // Only the columns of the clip, cut at their edges, the edges'
            // heights taken along.
            const auto at = [&](double x, double from, double to) { return from + (to - from) * ((x - x0) / (x1 - x0)); };
            const double end = std::min(x1, clip.right() + 1.0);
            double xa = std::max(x0, double(clip.left())), ta = at(xa, t0, t1), ba = at(xa, b0, b1);
            while (xa < end) {
                const int column = int(std::floor(xa));
                const double xb = std::min(end, column + 1.0);
                const double tb = at(xb, t0, t1), bb = at(xb, b0, b1);
                coverage.add(column, xb - xa, ta, tb, ba, bb);
                xa = xb;
                ta = tb;
                ba = bb;
            }
        }
    }
    coverage.flush();
}

} // namespace

void fillStrokeOutline(QImage &image, const QRect &clip, const QVector<QPointF> &line, double halfWidth, double left,
                       double right, const QTransform &toPixels, const QColor &color)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    Q_ASSERT(toPixels.type() <= QTransform::TxScale && toPixels.m11() > 0 && toPixels.m22() > 0);
    const QRect area = clip & image.rect();
    if (!(halfWidth > 0) || !(right > left) || area.isEmpty() || color.alpha() == 0)
        return;
    // Only the clip's columns are filled: the outline is sampled from a
    // little before them to a little after (the samples lie on one grid
    // wherever the span starts, so the pixels are those of the whole span).
    const double toLine = 1 / toPixels.m11();
    const double from = std::max(left, (area.left() - toPixels.dx()) * toLine - 2 * kStep);
    const double to = std::min(right, (area.right() + 1 - toPixels.dx()) * toLine + 2 * kStep);
    if (!(to > from))
        return;
    ColumnCoverage coverage(image, area, color.rgba64().premultiplied().toArgb32());
    Envelope env;
    forEachStretch(line, [&](const QPointF *points, qsizetype count) {
        if (envelopeOf(points, count, halfWidth, from, to, env))
            fillEnvelope(env, toPixels, coverage, area);
    });
}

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
    forEachStretch(line, [&](const QPointF *points, qsizetype count) {
        outlineStretch(points, count, halfWidth, left, right, out);
    });
    return out;
}

} // namespace brenlow
