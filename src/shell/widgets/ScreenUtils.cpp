/*
 * Measures the screen a widget stands on, computes tile rectangles for a fixed-column grid, and
 * marks dialog parts with the properties that MessageBar names. The measurements are read afresh
 * on each call and come out as 0 once the context widget is gone.
 */
#include "ScreenUtils.h"

#include "MessageBar.h"

#include <QGraphicsDropShadowEffect>
#include <QScreen>

namespace brenlow {

double AppScreenUtils::screenWidth() const
{
    const QScreen *screen = m_context ? m_context->screen() : nullptr;
    return screen ? screen->availableGeometry().width() : 0.0;
}

double AppScreenUtils::screenHeight() const
{
    const QScreen *screen = m_context ? m_context->screen() : nullptr;
    return screen ? screen->availableGeometry().height() : 0.0;
}

QRectF SliverGridDelegateWithFixedCrossAxisCountAndFixedHeight::tileRect(int index, double crossAxisExtent,
                                                                         bool reverseCrossAxis) const
{
    const int count = std::max(1, crossAxisCount);
    const double width = tileWidth(crossAxisExtent);
    const double stride = width + crossAxisSpacing;
    const int row = index / count;
    int column = index % count;
    if (reverseCrossAxis)
        column = count - 1 - column;
    // With 3 columns, extent 320, both spacings 10 and height 50, a tile is 100 wide and the
    // stride 110: index 5 is row 1, column 2, at (220, 60); reversed it takes column 0, at (0,
    // 60).
    return QRectF(column * stride, row * (height + mainAxisSpacing), width, height);
}

void addPanelShadow(QWidget *panel)
{
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    // The panel takes ownership of the effect and deletes the one it had before.
    panel->setGraphicsEffect(shadow);
    // A box that stands out from its page: a message stands wholly in or out of it.
    panel->setProperty(MessageBar::kPanelProperty, true);
}

void markPanelTitle(QWidget *title) { title->setProperty(MessageBar::kPanelTitleProperty, true); }

} // namespace brenlow
