#pragma once

#include "protocol/OnlineData.h"

#include <QList>

namespace brenlow {

// One point of the line chart as it is read: the sample number of its row and
// the row's readings, in place.
struct SplinePointRef {
    double x = 0;
    const SampleReadings &y;
};

// The line chart's points: every `step`-th of the first rows of a recording,
// read where the rows are stored, so a chart of a million samples costs no
// copy of them. Without rows there is one empty point at x 0 (the
// placeholder a chart draws its frame around).
//
// A view made with over() reads a list that its owner keeps (the device's
// recording): the list must outlive the view. It may grow and shrink
// meanwhile; the view never reads past the list's end, and the chart builds a
// new view when the rows were replaced.
class SplinePoints {
public:
    // The placeholder.
    SplinePoints() = default;
    // Its own (implicitly shared) copy of `rows`, every `step`-th kept (a step
    // of 0 or 1 keeps all).
    explicit SplinePoints(QList<OnlineData> rows, qsizetype step = 1);
    // Reads `*rows` in place: the first `count` rows, every `step`-th.
    static SplinePoints over(const QList<OnlineData> *rows, qsizetype count, qsizetype step);

    qsizetype size() const { return std::max<qsizetype>(1, rowPoints()); }
    // True without rows (the placeholder is the one point).
    bool noRows() const { return rowPoints() == 0; }
    double x(qsizetype i) const { return noRows() ? 0.0 : double(row(i).sampleNumber); }
    const SampleReadings &readings(qsizetype i) const;
    SplinePointRef operator[](qsizetype i) const { return {x(i), readings(i)}; }
    SplinePointRef first() const { return (*this)[0]; }
    SplinePointRef last() const { return (*this)[size() - 1]; }

    // The row behind point i (i below rowPoints()).
    const OnlineData &row(qsizetype i) const { return (*rows())[i * m_step]; }
    // Points that are rows (the placeholder is none).
    qsizetype rowPoints() const
    {
        const qsizetype n = std::min(m_count, rows()->size());
        return n <= 0 ? 0 : (n - 1) / m_step + 1;
    }
    qsizetype step() const { return m_step; }
    // True when the device measured nothing between point i − 1 and point i:
    // their sample numbers lie further apart than the rows between them (a run
    // cut off and going on later). No line is drawn across such a gap.
    bool gapBefore(qsizetype i) const
    {
        if (i <= 0 || i >= rowPoints())
            return false;
        return apart(row(i - 1).sampleNumber, row(i).sampleNumber, m_step);
    }
    // True when sample `after` lies more than `rows` numbers past `before`
    // (whatever the numbers a file holds: no overflow).
    static bool apart(qint64 before, qint64 after, qsizetype rows)
    {
        return after > before && quint64(after) - quint64(before) > quint64(rows);
    }
    // The x where a line breaks at a gap before point i: between the two points.
    double gapX(qsizetype i) const { return (x(i - 1) + x(i)) / 2; }
    // Calls f(x, readings, gapBefore) for each point that is a row from point
    // `from` on, in order.
    template<typename F>
    void forEachRow(qsizetype from, F &&f) const
    {
        const OnlineData *data = rows()->constData();
        const qsizetype n = rowPoints();
        const qsizetype start = std::max<qsizetype>(0, from);
        qint64 previous = start > 0 && start < n ? data[(start - 1) * m_step].sampleNumber : 0;
        for (qsizetype i = start; i < n; ++i) {
            const OnlineData &r = data[i * m_step];
            f(double(r.sampleNumber), r.data, i > 0 && apart(previous, r.sampleNumber, m_step));
            previous = r.sampleNumber;
        }
    }

    // Rows first .. first + count − 1 of `source` appended (no step: a
    // recording draws every sample). A view over `source` whose rows end at
    // `first` only reads further; otherwise the points become their own copy.
    void append(const QList<OnlineData> &source, qsizetype first, qsizetype count);

private:
    const QList<OnlineData> *rows() const { return m_view ? m_view : &m_own; }

    QList<OnlineData> m_own;
    const QList<OnlineData> *m_view = nullptr;
    qsizetype m_count = 0;
    qsizetype m_step = 1;
};

} // namespace brenlow
