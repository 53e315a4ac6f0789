#pragma once
// What the screen tests read of a focus mark: the focus ring's colour in a
// picture, and whether a widget draws any mark of the focus it holds.

#include "shell/widgets/FocusRing.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace brenlow::test {

// Whether a pixel has the focus ring's colour, within tolerance in each channel.
inline bool nearRingColour(const QColor &c, int tolerance = 30)
{
    const QColor ring = FocusRing::kColour;
    return std::abs(c.red() - ring.red()) < tolerance && std::abs(c.green() - ring.green()) < tolerance &&
           std::abs(c.blue() - ring.blue()) < tolerance;
}

// Pixels of the ring's colour in `after` that `before` (the same widget's
// picture) did not have.
inline int ringPixelsAdded(const QImage &before, const QImage &after, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QColor c = after.pixelColor(x, y);
            if (c != before.pixelColor(x, y) && nearRingColour(c, tolerance))
                ++count;
        }
    return count;
}

// Whether the focus widget draws any mark of its focus: it looks other than
// with the focus taken away. The focus is gone afterwards.
inline bool focusMarked(QWidget *focus)
{
    const QImage focused = focus->grab().toImage();
    focus->clearFocus();
    return focus->grab().toImage() != focused;
}

} // namespace brenlow::test
