#include "FocusKeeper.h"

#include "A11y.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace brenlow::FocusKeeper {

namespace {

// Turns of the event loop a successor may take to show: a layout shows a new
// child a turn after it was added.
constexpr int kTurns = 4;

// A page, a dialog's focus scope or a popup's layer: where Tab goes round.
bool isLayer(const QWidget *w)
{
    return w->isWindow() || qobject_cast<const A11yDialogFocusScope *>(w) || w->property("brenlowPage").toBool() ||
           w->property("brenlowOverlay").toBool();
}

// Not hidden on purpose between w and ancestor: a widget a layout has just
// taken in is still hidden until it shows it a turn later, but not on purpose.
bool keptUnder(const QWidget *w, const QWidget *ancestor)
{
    for (; w && w != ancestor; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return w == ancestor;
}

// The widgets named `name` under `ancestor`, in the order of the widget tree,
// that are not hidden on purpose. The walk stops at `stop` when it is met,
// with *met set. Children being deleted right now stand as null in their
// parent's list: they are stepped over.
void named(const QWidget *ancestor, const QObject *from, const QString &name, const QWidget *stop,
           QList<QWidget *> &out, bool *met)
{
    for (QObject *child : from->children()) {
        if (met && *met)
            return;
        auto *w = child && child->isWidgetType() ? static_cast<QWidget *>(child) : nullptr;
        if (!w || w->isWindow())
            continue;
        if (w == stop) {
            if (met)
                *met = true;
            return;
        }
        const bool matches = w->objectName() == name || w->property(kTakesPlaceOf).toStringList().contains(name);
        if (matches && keptUnder(w, ancestor))
            out.append(w);
        named(ancestor, w, name, stop, out, met);
    }
}

// Where the focus widget stood: the nearest widget with a name at or above
// it (a field is named, the line edit inside it is not), its former ancestors
// up to its layer, and its position among the widgets of its name under each
// of them.
struct Place {
    QPointer<QWidget> widget;
    // Whether the focus widget is the named one, or a part of it.
    bool inner = false;
    QString name;
    QList<QPointer<QWidget>> ancestors;
    QList<int> positions;
    QPointer<QWidget> layer;
};

// `layer` is the focus widget's layer, found while the focus came to it: a
// widget being deleted (and its ancestors with it) no longer tells its kind.
std::optional<Place> placeOf(QWidget *focus, QWidget *layer)
{
    QWidget *w = focus;
    while (w && w != layer && w->objectName().isEmpty())
        w = w->parentWidget();
    if (!w || w == layer || !layer->isAncestorOf(w))
        return std::nullopt;
    Place place;
    place.widget = focus;
    place.inner = w != focus;
    place.name = w->objectName();
    place.layer = layer;
    for (QWidget *a = w->parentWidget(); a; a = a == layer ? nullptr : a->parentWidget()) {
        QList<QWidget *> before;
        bool met = false;
        named(a, a, place.name, w, before, &met);
        place.ancestors.append(a);
        place.positions.append(met ? int(before.size()) : 0);
    }
    return place;
}

bool takesTab(const QWidget *w) { return w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// Where the keyboard goes in the named widget that took the place's: the
// widget itself, or for a part of it, its first part that takes the focus.
QWidget *focusIn(QWidget *w, bool inner)
{
    if (!inner)
        return w;
    for (QWidget *part : w->findChildren<QWidget *>())
        if (!part->isWindow() && takesTab(part) && keptUnder(part, w))
            return part;
    return w;
}

QWidget *layerOf(QWidget *w)
{
    for (QWidget *a = w ? w->parentWidget() : nullptr; a; a = a->isWindow() ? nullptr : a->parentWidget())
        if (isLayer(a))
            return a;
    return nullptr;
}

// The widget that took the place's widget's place, null when there is none:
// under the nearest former ancestor that still stands in the layer.
QWidget *successorOf(const Place &place)
{
    for (qsizetype i = 0; i < place.ancestors.size(); ++i) {
        const QWidget *ancestor = place.ancestors.at(i);
        if (!ancestor || !keptUnder(ancestor, place.layer))
            continue;
        QList<QWidget *> found;
        named(ancestor, ancestor, place.name, nullptr, found, nullptr);
        for (qsizetype j = found.size() - 1; j >= 0; --j)
            if (found.at(j) == place.widget || found.at(j)->isAncestorOf(place.widget))
                found.removeAt(j);
        if (found.isEmpty())
            return nullptr;
        return focusIn(found.at(std::min<qsizetype>(place.positions.at(i), found.size() - 1)), place.inner);
    }
    return nullptr;
}

class Keeper : public QObject {
public:
    explicit Keeper(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (old && old == m_focus)
                focusLeft(old, m_focusLayer);
            else if (now && !m_giving && m_inputSincePlace)
                // Given where nothing held it by the user's input since the
                // control went (a click into a field): a choice of its own.
                m_place.reset();
            m_focus = now;
            m_focusLayer = layerOf(now);
        });
        qApp->installEventFilter(this);
    }

protected:
    // A press of the user's: the focus moves that follow it are the user's.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_inputSincePlace = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool gone(const Place &place) const { return !place.widget || !place.widget->isVisible(); }

    void focusLeft(QWidget *old, QWidget *layer)
    {
        if (m_giving)
            return;
        // The focus that the toolkit moves on from a control that went (to the
        // next control of its layer, which may go in the same rebuild) is no
        // place of its own; moved by the user's input, it is the user's.
        if (m_place && !m_inputSincePlace && gone(*m_place) && m_place->layer && m_place->layer->isVisible() &&
            layer == m_place->layer)
            return;
        m_place.reset();
        if (!layer || old->isWindow())
            return;
        m_place = placeOf(old, layer);
        m_turns = 0;
        m_inputSincePlace = false;
        if (m_place)
            checkSoon();
    }

    void checkSoon()
    {
        QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
    }

    void check()
    {
        if (!m_place)
            return;
        const Place &place = *m_place;
        QWidget *focus = QApplication::focusWidget();
        const bool stays = place.layer && place.layer->isVisible() &&
                           (!focus || focus == place.layer || place.layer->isAncestorOf(focus));
        if (!gone(place) || !stays || (focus && m_inputSincePlace)) {
            m_place.reset();
            return;
        }
        QWidget *successor = successorOf(place);
        if (successor && !successor->isVisible() && ++m_turns < kTurns) {
            checkSoon();
            return;
        }
        m_place.reset();
        if (!successor || !successor->isVisible() || !takesTab(successor) || successor == focus)
            return;
        m_giving = true;
        successor->setFocus(Qt::OtherFocusReason);
        m_giving = false;
    }

    // The focus widget and its layer, found when the focus came to it.
    QPointer<QWidget> m_focus;
    QPointer<QWidget> m_focusLayer;
    std::optional<Place> m_place;
    int m_turns = 0;
    bool m_giving = false;
    // Whether the user pressed a key, a button or the screen since the place
    // was taken.
    bool m_inputSincePlace = false;
};

QPointer<Keeper> g_keeper;

} // namespace

void followApplication()
{
    if (g_keeper || !QCoreApplication::instance())
        return;
    g_keeper = new Keeper(QCoreApplication::instance());
}

} // namespace brenlow::FocusKeeper
