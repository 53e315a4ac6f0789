#include "TabStops.h"

#include "EscapeCloses.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace brenlow::TabStops {

namespace {

bool isStop(const QWidget *w)
{
    return w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
}

// The stops of one widget's tree, in reading order, and where they stand (in
// the layer's coordinates): the widget's own box when it is a stop, else the
// box around its stops, so that a bar spanning the page with its buttons at
// the end reads where its buttons stand.
struct Part {
    QList<QWidget *> stops;
    QRect box;
};

// The parts in reading order: line by line from the top, each line from the
// start edge. A part joins the line above while its middle stands above that
// line's bottom.
void readingOrder(QList<Part> &parts, bool rightToLeft)
{
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.box.top() < b.box.top(); });
    qsizetype lineStart = 0;
    int lineBottom = 0;
    const auto closeLine = [&](qsizetype end) {
        std::stable_sort(parts.begin() + lineStart, parts.begin() + end, [rightToLeft](const Part &a, const Part &b) {
            return rightToLeft ? a.box.right() > b.box.right() : a.box.left() < b.box.left();
        });
        lineStart = end;
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QRect &box = parts[i].box;
        if (i > 0 && box.center().y() >= lineBottom)
            closeLine(i);
        lineBottom = i == lineStart ? box.bottom() : std::max(lineBottom, box.bottom());
    }
    closeLine(parts.size());
}

// The part of `w` under `layer`, with `keep` in its place among the stops
// whether it is a stop or not (the control that holds the focus and has just
// hidden or greyed itself out). Boxes are in the layer's coordinates: `origin`
// is the layer's place in its window.
Part collect(QWidget *w, const QWidget *layer, QPoint origin, bool rightToLeft, const QWidget *keep)
{
    QList<Part> parts;
    // A drop-down's own parts (its line edit) are no stops of their own.
    if (!w->isHidden() && !qobject_cast<QComboBox *>(w)) {
        for (QObject *object : w->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow())
                continue;
            const bool shown = !child->isHidden() && !child->size().isEmpty() && w->rect().intersects(child->geometry());
            if (!shown && child != keep)
                continue;
            Part part = collect(child, layer, origin, rightToLeft, keep);
            if (!part.stops.isEmpty())
                parts.append(std::move(part));
        }
    }
    readingOrder(parts, rightToLeft);
    Part whole;
    const bool own = w != layer && (w == keep || isStop(w));
    if (own) {
        whole.stops.append(w);
        whole.box = QRect(w->mapTo(w->window(), QPoint(0, 0)) - origin, w->size());
    }
    for (const Part &part : std::as_const(parts)) {
        whole.stops += part.stops;
        if (!own)
            whole.box = whole.box.united(part.box);
    }
    // Stops beyond the widget's edge (the rows of a scrolling list below its
    // end) are out of sight: the part reads where it shows them.
    if (!own && w != layer) {
        const QRect shown = whole.box.intersected(QRect(w->mapTo(w->window(), QPoint(0, 0)) - origin, w->size()));
        if (!shown.isEmpty())
            whole.box = shown;
    }
    return whole;
}

// The overlays that join the layer's stops: shown, marked, and drawn over it
// (children of the layer's ancestors up to its window).
QList<QWidget *> joinedOverlays(const QWidget *layer)
{
    QList<QWidget *> out;
    for (const QWidget *up = layer; up && !up->isWindow(); up = up->parentWidget()) {
        const QWidget *parent = up->parentWidget();
        if (!parent)
            break;
        for (QObject *object : parent->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && w != up && !w->isWindow() && w->isVisible() && w->property(kJoinsTabOrder).toBool()
                && EscapeCloses::isAbove(w, layer))
                out.append(w);
        }
    }
    return out;
}

bool inJoined(const QWidget *focus, const QList<QWidget *> &joined)
{
    return std::any_of(joined.begin(), joined.end(),
                       [focus](const QWidget *overlay) { return overlay == focus || overlay->isAncestorOf(focus); });
}

// Whether `a` reads before `b`: on the same line (the middle of one within
// the other's height) nearer the start edge, or on a line above.
bool readsBefore(const QRect &a, const QRect &b, bool rightToLeft)
{
    const bool sameLine = (a.center().y() >= b.top() && a.center().y() <= b.bottom()) ||
                          (b.center().y() >= a.top() && b.center().y() <= a.bottom());
    if (sameLine)
        return rightToLeft ? a.right() > b.right() : a.left() < b.left();
    return a.center().y() < b.top();
}

Part collectLayer(const QWidget *layer, const QWidget *keep, const QList<QWidget *> &joined)
{
    const QPoint origin = layer->mapTo(layer->window(), QPoint(0, 0));
    const bool rightToLeft = layer->layoutDirection() == Qt::RightToLeft;
    Part whole = collect(const_cast<QWidget *>(layer), layer, origin, rightToLeft, keep);
    // An overlay's stops read among the layer's own stops where it stands
    // (between two buttons of a header it is drawn beside), not after the
    // whole part of the layer that shares its line.
    for (QWidget *overlay : joined) {
        Part part = collect(overlay, layer, origin, rightToLeft, keep);
        if (part.stops.isEmpty())
            continue;
        qsizetype at = whole.stops.size();
        for (qsizetype i = 0; i < whole.stops.size(); ++i) {
            const QWidget *stop = whole.stops.at(i);
            if (readsBefore(part.box, QRect(stop->mapTo(stop->window(), QPoint(0, 0)) - origin, stop->size()),
                            rightToLeft)) {
                at = i;
                break;
            }
        }
        for (qsizetype i = 0; i < part.stops.size(); ++i)
            whole.stops.insert(at + i, part.stops.at(i));
    }
    return whole;
}

} // namespace

QList<QWidget *> inReadingOrder(const QWidget *layer)
{
    if (!layer)
        return {};
    return collectLayer(layer, nullptr, joinedOverlays(layer)).stops;
}

QWidget *layerInSight(const QWidget *window)
{
    if (!window)
        return nullptr;
    QWidget *top = nullptr;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!(w->property("brenlowPage").toBool() || w->property(kFocusLayer).toBool()) || !w->isVisible())
            continue;
        if (!top || EscapeCloses::isAbove(w, top))
            top = w;
    }
    return top;
}

bool move(QWidget *layer, bool next)
{
    // A layer going out of sight leaves the keyboard to whatever shows next.
    if (!layer || !layer->isVisible())
        return false;
    // The control that holds the focus keeps its place in the order also when
    // it has just hidden or greyed itself out (the toolkit then asks for the
    // next stop after it); a control inside a stop stands for that stop.
    const QList<QWidget *> joined = joinedOverlays(layer);
    const QWidget *focus = QApplication::focusWidget();
    if (focus && !layer->isAncestorOf(focus) && !inJoined(focus, joined))
        focus = nullptr;
    const QList<QWidget *> order = collectLayer(layer, focus, joined).stops;
    qsizetype at = -1;
    for (const QWidget *w = focus; w && w != layer && at < 0; w = w->parentWidget())
        at = order.indexOf(w);
    const qsizetype n = order.size();
    if (n == 0 || (n == 1 && at == 0))
        return false;
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    QWidget *target = order.at(to);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget *w = target->parentWidget(); w && w != layer; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(target);
    return true;
}

} // namespace brenlow::TabStops
