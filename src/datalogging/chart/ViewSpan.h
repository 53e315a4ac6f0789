#pragma once

namespace brenlow {

// What a chart axis shows, kept within its data: the whole span is zoom factor
// 1, and no view is wider than it or lies outside it, however it was reached
// (wheel, pinch, rectangle or drag). A view narrower than `minShare` of the
// whole is widened about its centre to that share.
struct ViewSpan {
    double lower = 0;
    double upper = 1;

    double size() const { return upper - lower; }
    bool operator==(const ViewSpan &) const = default;

    // `wanted` moved and narrowed into `whole`. A view at least as wide as the
    // whole (up to rounding), or one that is not finite, is the whole; a whole
    // that is empty or not finite leaves `wanted` as it is.
    static ViewSpan within(ViewSpan wanted, ViewSpan whole, double minShare);
};

} // namespace brenlow
