#pragma once

#include <QList>

class QWidget;

namespace brenlow {

// Where Tab and Backtab go inside one layer of the window: a page, a dialog, a
// popup. Whatever lies outside the layer (the pages under it, the window's
// other layers) is never a stop, so no key reaches a control the user cannot
// see; and the stops follow the layer's reading order, whatever order its
// parts were made in or made anew (a header rebuilt on every device change).
//
// Reading order walks the widget tree: the children of a widget are read line
// by line, from the top, each line from the start edge of the layer's
// language (the left, or the right in a right-to-left language); a child that
// takes the focus comes before its own children. So a page reads header,
// toolbar, content, bottom bar, and a side panel after the content beside it.
namespace TabStops {

// A window-wide overlay that stands over every page (the stop-first notice)
// carries this property: while it is shown its controls are stops of the
// layer in sight, read in their place among the layer's own.
constexpr const char *kJoinsTabOrder = "brenlowJoinsTabOrder";
// A layer that keeps Tab among its own controls (a dialog's focus scope)
// carries this one; a page of the router carries "brenlowPage".
constexpr const char *kFocusLayer = "brenlowFocusLayer";

// The controls of `layer` that Tab stops at, in reading order: shown, enabled,
// taking focus by Tab, not handing it to a proxy, and not empty.
QList<QWidget *> inReadingOrder(const QWidget *layer);

// Moves the keyboard to the stop of `layer` after (or before) the focus
// widget, round from the last to the first, and scrolls it into view; the
// first (or the last) stop when the focus is not on one. False when the layer
// has no stop.
bool move(QWidget *layer, bool next);

// The layer that Tab walks in `window`: the page or dialog scope shown on
// top; null when there is none.
QWidget *layerInSight(const QWidget *window);

} // namespace TabStops

} // namespace brenlow
