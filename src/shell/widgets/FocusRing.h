#pragma once

#include <QColor>
#include <QRectF>

class QFocusEvent;
class QPainter;
class QWidget;

namespace brenlow {

// The keyboard-focus indicator of the buttons that paint themselves: a ring
// of 2 px in "#569FA8" (the dialogs' focus colour). It shows while the button
// holds a focus that a click did not give it (Tab, Backtab, a shortcut, a
// dialog handing the focus back), so a click leaves no ring behind; a window
// or a popup taking the focus for a while changes nothing.
class FocusRing {
public:
    static inline const QColor kColour{0x56, 0x9F, 0xA8};
    static constexpr qreal kWidth = 2;

    // Follows the control's focus events; true when the ring comes or goes.
    bool follow(const QFocusEvent *event);
    bool shownOn(const QWidget *control) const;

    // The ring along the inside of `box`: a rounded rectangle of that corner
    // radius, or the inscribed ellipse when the radius is negative.
    static void paint(QPainter &painter, const QRectF &box, qreal radius);

private:
    bool m_fromKeyboard = false;
};

} // namespace brenlow
