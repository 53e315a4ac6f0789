#include "ViewSpan.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

ViewSpan ViewSpan::within(ViewSpan wanted, ViewSpan whole, double minShare)
{
    const double full = whole.size();
    if (!std::isfinite(whole.lower) || !std::isfinite(whole.upper) || !(full > 0))
        return wanted;
    double size = wanted.size();
    // Zooming out in steps that undo the steps in (0.85 a notch, and back)
    // lands a rounding error short of the whole: that is the whole too.
    if (!std::isfinite(wanted.lower) || !std::isfinite(wanted.upper) || !(size < full * (1 - 1e-9)))
        return whole;
    double lower = wanted.lower;
    const double least = std::clamp(minShare, 0.0, 1.0) * full;
    if (size < least * (1 - 1e-9)) {
        lower += (size - least) / 2;
        size = least;
    }
    lower = std::clamp(lower, whole.lower, whole.upper - size);
    return {lower, lower + size};
}

} // namespace brenlow
