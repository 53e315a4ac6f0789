#include "AxisSteps.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// Past this many decimals a label says nothing more (and a double nothing exact).
constexpr int kMaxDecimals = 12;

// The widest of 1, 2 or 5 times a power of ten that is at most `limit` (> 0).
double roundStepAtMost(double limit)
{
    const double power = std::pow(10.0, std::floor(std::log10(limit)));
    for (const double mantissa : {5.0, 2.0, 1.0})
        if (mantissa * power <= limit * (1 + 1e-9))
            return mantissa * power;
    return power;
}

} // namespace

AxisStep AxisStep::forView(double ownStep, int ownDecimals, double visibleSize, double ownOrigin)
{
    const int decimals = std::clamp(ownDecimals, 0, kMaxDecimals);
    const bool ownUsable = std::isfinite(ownStep) && ownStep > 0;
    const double origin = std::isfinite(ownOrigin) ? ownOrigin : 0;
    auto own = [&] {
        return AxisStep{ownStep, std::max(decimalsFor(ownStep, decimals), decimalsFor(std::abs(origin), decimals)), origin};
    };
    if (!std::isfinite(visibleSize) || !(visibleSize > 0))
        return ownUsable ? own() : AxisStep{1, decimals};
    // A span at least twice the step holds two of its multiples wherever it lies.
    if (ownUsable && ownStep * 2 <= visibleSize)
        return own();
    const double step = roundStepAtMost(visibleSize / 3);
    return {step, decimalsFor(step, decimals)};
}

std::vector<double> AxisStep::ticksIn(double lower, double upper) const
{
    std::vector<double> ticks;
    if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(origin) || !std::isfinite(step)
        || !(step > 0) || lower > upper)
        return ticks;
    // A tick within a billionth of a step of an end counts as on it.
    const double first = std::ceil((lower - origin) / step - 1e-9);
    const double last = std::floor((upper - origin) / step + 1e-9);
    // Far more ticks than any axis has room for: a step that the range dwarfs.
    if (!(last - first < 10000))
        return ticks;
    const double scale = std::pow(10.0, decimals);
    for (double k = first; k <= last; ++k) {
        double tick = origin + k * step;
        // Written exactly in the label's decimals, where a double holds them.
        if (std::abs(tick) * scale < 1e15)
            tick = std::round(tick * scale) / scale;
        ticks.push_back(tick == 0 ? 0.0 : tick); // no "-0"
    }
    return ticks;
}

int AxisStep::decimalsFor(double step, int atLeast)
{
    atLeast = std::clamp(atLeast, 0, kMaxDecimals);
    if (!std::isfinite(step) || !(step > 0))
        return atLeast;
    // Decimals to the step's first digit (1 for 0.25, −1 for 30.25).
    const int leading = int(std::ceil(-std::log10(step)));
    // A step written in up to six digits past its first one ends; one that
    // needs more has no end (a third).
    const int last = std::clamp(leading + 6, atLeast, kMaxDecimals);
    for (int d = atLeast; d <= last; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, scaled))
            return d;
    }
    // Two digits past the first one set its multiples apart.
    return std::clamp(leading + 2, atLeast, kMaxDecimals);
}

} // namespace brenlow
