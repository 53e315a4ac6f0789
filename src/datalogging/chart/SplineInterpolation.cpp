/*
 * Samples a smooth curve through chart points into short straight segments. Both public functions
 * hand interpolate() a tangent rule; it splits the points into runs without gaps, asks the rule
 * for one slope per point, and hermiteRun() appends the sampled run to the output. The two curves
 * differ only in those slopes, and no state outlives a call.
 */
#include "SplineInterpolation.h"

#include <cmath>
#include <functional>

namespace brenlow::SplineInterpolation {

namespace {

using Tangents = std::function<QVector<double>(const double *x, const double *y, int n)>;

// Hermite segments between consecutive points of one run without gaps.
void hermiteRun(const double *x, const double *y, int n, const QVector<double> &m, int steps, QVector<double> &ok,
                QVector<double> &ov)
{
    for (int i = 0; i + 1 < n; ++i) {
        const double h = x[i + 1] - x[i];
        // t = 1 is left out because the next interval starts there, so no point comes twice; the
        // run's last point follows the loop. Three points at 4 steps give 9 samples, a single
        // point gives itself.
        for (int s = 0; s < steps; ++s) {
            const double t = double(s) / steps;
            const double t2 = t * t, t3 = t2 * t;
            const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
            ok.append(x[i] + t * h);
            ov.append(h00 * y[i] + h10 * h * m[i] + h01 * y[i + 1] + h11 * h * m[i + 1]);
        }
    }
    ok.append(x[n - 1]);
    ov.append(y[n - 1]);
}

QVector<double> monotoneTangents(const double *x, const double *y, int n)
{
    QVector<double> m(n, 0.0);
    if (n < 2)
        return m;
    QVector<double> d(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
        const double h = x[i + 1] - x[i];
        d[i] = h != 0 ? (y[i + 1] - y[i]) / h : 0;
    }
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (int i = 1; i + 1 < n; ++i)
        m[i] = d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2;
    // Fritsch–Carlson: limit the tangents so that each segment stays monotone.
    for (int i = 0; i + 1 < n; ++i) {
        // A flat segment needs both end slopes at 0 to stay flat, and skipping it keeps d[i] out
        // of the divisions below.
        if (d[i] == 0) {
            m[i] = m[i + 1] = 0;
            continue;
        }
        const double a = m[i] / d[i], b = m[i + 1] / d[i];
        const double s = a * a + b * b;
        // Secants 1 and 10 give slopes 1 and 5.5 on the first segment: s = 31.25, tau ≈ 0.537, so
        // they shrink to about 0.54 and 2.95.
        if (s > 9) {
            const double tau = 3 / std::sqrt(s);
            m[i] = tau * a * d[i];
            m[i + 1] = tau * b * d[i];
        }
    }
    return m;
}

QVector<double> naturalTangents(const double *x, const double *y, int n)
{
    // Second derivatives of the natural cubic (zero at both ends), then the slopes.
    QVector<double> m(n, 0.0);
    if (n < 2)
        return m;
    // Forward sweep of a tridiagonal system. The zeros left at both ends are the natural end
    // condition; two points skip the sweep and get a straight line.
    QVector<double> c(n, 0.0), u(n, 0.0);
    for (int i = 1; i + 1 < n; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * c[i - 1] + 2;
        c[i] = (sig - 1) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    QVector<double> second(n, 0.0);
    for (int i = n - 2; i >= 0; --i)
        second[i] = c[i] * second[i + 1] + u[i];
    for (int i = 0; i < n; ++i) {
        // The last point has no interval after it, so its slope is taken at the end of the one
        // before.
        const int j = i + 1 < n ? i : i - 1;
        const double h = x[j + 1] - x[j];
        const double slope = (y[j + 1] - y[j]) / h;
        m[i] = i + 1 < n ? slope - h * (2 * second[j] + second[j + 1]) / 6 : slope + h * (second[j] + 2 * second[j + 1]) / 6;
    }
    return m;
}

void interpolate(const QVector<double> &keys, const QVector<double> &values, int steps, QVector<double> &ok,
                 QVector<double> &ov, const Tangents &tangents)
{
    // Cleared before the input is read, so the outputs must not be the input vectors.
    ok.clear();
    ov.clear();
    const int n = int(std::min(keys.size(), values.size()));
    steps = std::max(1, steps);
    ok.reserve(n * steps);
    ov.reserve(n * steps);
    int start = 0;
    while (start < n) {
        if (!std::isfinite(values[start]) || !std::isfinite(keys[start])) {
            ok.append(keys[start]);
            ov.append(qQNaN());
            ++start;
            continue;
        }
        int end = start;
        while (end < n && std::isfinite(values[end]) && std::isfinite(keys[end]))
            ++end;
        const int run = end - start;
        hermiteRun(keys.constData() + start, values.constData() + start, run,
                   tangents(keys.constData() + start, values.constData() + start, run), steps, ok, ov);
        start = end;
    }
}

} // namespace

void monotone(const QVector<double> &keys, const QVector<double> &values, int steps, QVector<double> &ok,
              QVector<double> &ov)
{
    interpolate(keys, values, steps, ok, ov, monotoneTangents);
}

void natural(const QVector<double> &keys, const QVector<double> &values, int steps, QVector<double> &ok,
             QVector<double> &ov)
{
    interpolate(keys, values, steps, ok, ov, naturalTangents);
}

} // namespace brenlow::SplineInterpolation
