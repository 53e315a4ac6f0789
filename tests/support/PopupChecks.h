#pragma once
// Where a popup stands against the control that opened it: beside it and clear
// of it, its pointer from the panel's edge to the control's, inside the window,
// and the controls the user needs next drawn as they were before it opened.

#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygonF>
#include <QWidget>

#include <initializer_list>
#include <string>

namespace brenlow::test {

// The window as the user sees it: the window's picture with the given popup
// windows (a drop-down's list) drawn over it at their places.
inline QImage screenPicture(QWidget *inWindow, std::initializer_list<QWidget *> popups = {})
{
    QImage picture = windowPicture(inWindow);
    QPainter p(&picture);
    const QPoint origin = inWindow->window()->mapToGlobal(QPoint(0, 0));
    for (QWidget *popup : popups)
        if (popup && popup->isVisible())
            p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - origin, popup->grab());
    return picture;
}

// A panel (window coordinates) beside its anchor: inside the window, not over
// the anchor; with a pointer (apex last), the pointer's base on the panel's
// edge that faces the anchor and its apex on the anchor's edge at its centre.
inline void expectBeside(const std::string &what, const QRect &panel, const QRect &anchor, const QSize &window,
                         const QPolygonF &pointer = {})
{
    EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(panel)) << what << ": the panel leaves the window";
    EXPECT_FALSE(panel.intersects(anchor)) << what << ": the panel covers its anchor";
    const bool below = panel.top() > anchor.bottom();
    const bool above = panel.bottom() < anchor.top();
    EXPECT_TRUE(below || above) << what << ": the panel is neither under nor over its anchor";
    if (pointer.size() < 3) {
        // No pointer: right next to the anchor.
        EXPECT_LE(below ? panel.top() - anchor.bottom() : anchor.top() - panel.bottom(), 12)
            << what << ": the panel stands away from its anchor";
        return;
    }
    const QPointF apex = pointer.last();
    const QPointF baseStart = pointer[0], baseEnd = pointer[1];
    EXPECT_NEAR(apex.x(), anchor.center().x(), 2) << what << ": the pointer is not at the anchor's centre";
    EXPECT_NEAR(apex.y(), below ? anchor.bottom() + 1 : anchor.top(), 2)
        << what << ": the pointer's apex is not at the anchor's edge";
    EXPECT_NEAR(baseStart.y(), below ? panel.top() : panel.bottom() + 1, 2)
        << what << ": the pointer does not start at the panel";
    EXPECT_GE(std::min(baseStart.x(), baseEnd.x()), panel.left()) << what << ": the pointer is off the panel";
    EXPECT_LE(std::max(baseStart.x(), baseEnd.x()), panel.right() + 1) << what << ": the pointer is off the panel";
}

// Each control is drawn in open as in before (the popup covers none of it).
inline void expectUncovered(const std::string &what, const QImage &before, const QImage &open,
                            std::initializer_list<const QWidget *> controls)
{
    for (const QWidget *control : controls) {
        ASSERT_NE(control, nullptr) << what;
        EXPECT_TRUE(control->isVisible()) << what << ": " << control->objectName().toStdString();
        EXPECT_EQ(differingPixels(before, open, placeInWindow(control), 8), 0)
            << what << ": " << control->objectName().toStdString() << " is covered";
    }
}

} // namespace brenlow::test
