#pragma once

#include <vector>

namespace brenlow {

// The labelled step of a chart axis for the span it shows. The axis keeps its
// own step (the time axis' interval rules, the value axis' fifth of its range)
// while that puts at least two labels in any view of that width; a view too
// narrow for it (zoomed in deep) takes the widest step of 1, 2 or 5 times a
// power of ten that puts at least three labels in it. Labels carry the axis'
// own decimals, or more where the step needs them to tell its ticks apart.
//
// Ticks stand at origin + k × step. The own step counts from the axis' own
// origin (the value axis labels its minimum and every interval above it); a
// finer step counts from zero, so that a deep zoom is labelled in round numbers.
struct AxisStep {
    double step = 1;
    int decimals = 0;
    double origin = 0;

    static AxisStep forView(double ownStep, int ownDecimals, double visibleSize, double ownOrigin = 0);
    // The fewest decimals, at least `atLeast`, that write every multiple of
    // `step` as it is; for a step with no end in decimals (a third), enough to
    // set its multiples apart.
    static int decimalsFor(double step, int atLeast);

    // The ticks from lower to upper, both included, in increasing order. Each
    // is written exactly in `decimals` (no 32.000000000000004 left out at an
    // axis end of 32).
    std::vector<double> ticksIn(double lower, double upper) const;
};

} // namespace brenlow
