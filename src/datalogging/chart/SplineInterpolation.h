#pragma once

#include <QVector>

namespace brenlow {

// Curves through chart points, sampled into straight segments that the chart
// draws: a monotone cubic (no overshoot between points) for the series, a
// natural cubic for the regression lines. A value that is not a number is a
// gap: the curve stops before it and starts again after it.
namespace SplineInterpolation {

// `steps` segments per interval between two neighbouring points; keys ascending.
void monotone(const QVector<double> &keys, const QVector<double> &values, int steps, QVector<double> &outKeys,
              QVector<double> &outValues);
void natural(const QVector<double> &keys, const QVector<double> &values, int steps, QVector<double> &outKeys,
             QVector<double> &outValues);

} // namespace SplineInterpolation

} // namespace brenlow
