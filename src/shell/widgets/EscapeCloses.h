#pragma once

#include <QList>

#include <functional>

class QWidget;

namespace brenlow {

// What a page opens over itself without a route of its own (a popup, a menu,
// a dialog drawn inside the page) says here how it closes. The page wrapper's
// Escape closes the one shown on top first; only with none shown does the
// page go. A registration lives as long as its widget and counts while the
// widget is shown.
namespace EscapeCloses {

// While `layer` is shown, Escape may close it by `close` (what its own close
// button or a click outside it does).
void install(QWidget *layer, std::function<void()> close);

// Closes the shown layer that stands on top in `window`, leaving out those
// inside `covered` (pages under the top route); false when none is shown.
bool closeTopmost(QWidget *window, const QList<QWidget *> &covered);

// True when `a` is drawn over `b` (both in one window): a child over its
// parent, and of two siblings the one raised later.
bool isAbove(const QWidget *a, const QWidget *b);

} // namespace EscapeCloses

} // namespace brenlow
