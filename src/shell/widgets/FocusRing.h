#pragma once

#include <QColor>
#include <QPushButton>
#include <QRectF>
#include <QSlider>

class QPainter;
class QWidget;

namespace brenlow {

// The keyboard-focus indicator of every control: a ring of 3 px in an orange
// that no control wears for a state of its own, with a white line of 2 px just
// inside it, so that it reads on a dark fill as well as on a light one. It
// cannot be taken for the application's teal: a tool's on state (a thin teal
// circle), a chosen tile's teal outline or a field's own border. It runs along
// the control's own outline (its circle, pill or rounded rectangle), the same
// in every language. It is the one focus sign: no control shows the style's
// own focus frame or a focus border of its style sheet in its place; one
// drawn by a style sheet wears it as a FocusRingButton or under a
// FocusRingLayer.
//
// It shows only while the control holds a focus that came from the keyboard.
// What counts is the user's last input, followed over the whole application:
// Tab, Backtab or a shortcut show it unless a click is what moved the focus on
// (a clicked button that hides or disables itself hands the focus to the next
// control with the Tab reason); a focus that the program gives (a page
// opening, a dialog or a popup handing the focus back) shows it only after a
// key, so a popup closed by Escape hands back a ringed focus and one closed by
// a click does not. A click never leaves a ring behind, and a window taking
// the focus for a while changes nothing.
//
// This rule is kept here alone, for every widget of the application: when a
// widget takes the focus, its dynamic property "keyboardFocus" tells whether
// that focus is a keyboard one (and its style is polished anew and the widget
// repainted when that changes), so that a style sheet draws its focus mark
// with `[keyboardFocus="true"]:focus` in place of `:focus`, and a widget that
// paints its own focus asks keyboardFocusOn() as it paints (a widget repaints
// itself as its focus comes and goes, and with it its children).
class FocusRing {
public:
    static inline const QColor kColour{0xE8, 0x59, 0x0C};
    static inline const QColor kInnerColour{Qt::white};
    static constexpr qreal kWidth = 3;
    static constexpr qreal kInnerWidth = 2;
    static constexpr const char *kProperty = "keyboardFocus";

    // Starts following the application's input (once per application).
    static void followApplication();

    // Whether the widget holds a focus that came from the keyboard.
    static bool keyboardFocusOn(const QWidget *widget);

    // Whether the user's last input was a key (what a control that opens
    // something asks, to give the keyboard on at once).
    static bool lastInputWasKey();
    // How many times the pointer has moved to another place over the
    // application's windows: a move that Qt sends on its own to a widget shown
    // under a resting pointer does not count.
    static quint64 pointerMoves();

    // The ring along the inside of `box`: a rounded rectangle of that corner
    // radius, or the inscribed ellipse when the radius is negative.
    static void paint(QPainter &painter, const QRectF &box, qreal radius);

    // The program hands the focus back to `widget` (a dialog or a window of
    // its own gone): it takes the focus for `reason`, and its mark follows
    // the user's last input as for any focus the program gives, also when
    // the widget held the focus already (its window's focus widget, while
    // the other window had the keyboard) and no focus event comes.
    static void handBack(QWidget *widget, Qt::FocusReason reason);
};

// The ring of a widget whose children cover its own paint (a card, a pressable
// area around a picture): a layer over those children, as large as the
// widget, that draws the ring while the widget holds a keyboard focus. The
// pointer goes through it; it follows the widget's size and stays above
// children added later.
class FocusRingLayer : public QWidget {
    Q_OBJECT
public:
    // `cornerRadius` and `inset` as for FocusRing::paint, inside the owner's edge.
    FocusRingLayer(QWidget *owner, qreal cornerRadius, qreal inset = 0);
    void setShape(qreal cornerRadius, qreal inset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_owner;
    qreal m_radius;
    qreal m_inset;
};

// A push button drawn by its style sheet (a pill, a rounded rectangle) whose
// keyboard focus shows as the ring along its own outline of that corner
// radius, in place of the style's square focus frame.
class FocusRingButton : public QPushButton {
    Q_OBJECT
public:
    // A negative radius rings the inscribed ellipse (a round button).
    FocusRingButton(const QString &text, qreal cornerRadius, QWidget *parent = nullptr);
    void setCornerRadius(qreal cornerRadius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
};

// A horizontal slider whose keyboard focus shows as the ring around its
// handle, in place of the style's focus frame.
class FocusRingSlider : public QSlider {
    Q_OBJECT
public:
    explicit FocusRingSlider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brenlow
