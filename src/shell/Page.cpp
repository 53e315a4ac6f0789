/*
 * Hands Qt's Tab and Backtab steps on a page to TabStops.
 */
#include "Page.h"

#include "widgets/TabStops.h"

namespace brenlow {

bool Page::focusNextPrevChild(bool next) { return TabStops::move(this, next); }

} // namespace brenlow
