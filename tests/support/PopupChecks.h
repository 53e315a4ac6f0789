#pragma once
// Where a popup stands against the control that opened it: beside it and clear
// of it, its pointer from the panel's edge to the control's, inside the window,
// and the controls the user needs next drawn as they were before it opened.

#include "support/InkChecks.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygonF>
#include <QRegion>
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
    for (QWidget *popup : popups) {
        if (!popup || !popup->isVisible())
            continue;
        const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - origin;
        // A shaped window shows only inside its shape.
        p.setClipRegion(popup->mask().isEmpty() ? QRegion(QRect(at, popup->size())) : popup->mask().translated(at));
        p.drawPixmap(at, popup->grab());
    }
    return picture;
}

// An open drop-down list as the user sees it: a card whose window takes its
// rounded outline, so that the page shows through the window's corners as it
// did before the list opened (before: screenPicture then), and whose edge
// stands out from a white page.
inline void expectListCard(const std::string &what, QWidget *page, QWidget *listWindow, const QImage &before)
{
    const QImage open = screenPicture(page, {listWindow});
    const QRect place = listWindow->geometry().translated(-page->window()->mapToGlobal(QPoint(0, 0)));
    for (const QPoint corner : {place.topLeft() + QPoint(1, 1), place.topRight() + QPoint(-1, 1),
                                place.bottomLeft() + QPoint(1, -1), place.bottomRight() + QPoint(-1, -1)})
        EXPECT_EQ(open.pixelColor(corner).name().toStdString(), before.pixelColor(corner).name().toStdString())
            << what << ": the list's window covers the page at its corner " << corner.x() << "," << corner.y();
    bool edge = false;
    for (int x = place.left(); x < place.left() + 4; ++x)
        edge = edge || qGray(open.pixel(x, place.center().y())) < 225;
    EXPECT_TRUE(edge) << what << ": the list's edge does not stand out from a white page";
}

// A panel (window coordinates) beside its anchor: inside the window, not over
// the anchor, under, over or (where neither has room) at a side of it; with a
// pointer (apex last), the pointer's base on the panel's edge that faces the
// anchor and its apex on the anchor's edge at its centre.
inline void expectBeside(const std::string &what, const QRect &panel, const QRect &anchor, const QSize &window,
                         const QPolygonF &pointer = {})
{
    EXPECT_TRUE(QRect(QPoint(0, 0), window).contains(panel)) << what << ": the panel leaves the window";
    EXPECT_FALSE(panel.intersects(anchor)) << what << ": the panel covers its anchor";
    const bool below = panel.top() > anchor.bottom();
    const bool above = panel.bottom() < anchor.top();
    const bool right = !below && !above && panel.left() > anchor.right();
    const bool left = !below && !above && panel.right() < anchor.left();
    EXPECT_TRUE(below || above || right || left) << what << ": the panel is not beside its anchor";
    // The gap from the anchor's edge to the panel's that faces it.
    const int gap = below ? panel.top() - anchor.bottom()
                    : above ? anchor.top() - panel.bottom()
                    : right ? panel.left() - anchor.right()
                            : anchor.left() - panel.right();
    if (pointer.size() < 3) {
        // No pointer: right next to the anchor.
        EXPECT_LE(gap, 12) << what << ": the panel stands away from its anchor";
        return;
    }
    const QPointF apex = pointer.last();
    const QPointF baseStart = pointer[0], baseEnd = pointer[1];
    if (below || above) {
        EXPECT_NEAR(apex.x(), anchor.center().x(), 2) << what << ": the pointer is not at the anchor's centre";
        EXPECT_NEAR(apex.y(), below ? anchor.bottom() + 1 : anchor.top(), 2)
            << what << ": the pointer's apex is not at the anchor's edge";
        EXPECT_NEAR(baseStart.y(), below ? panel.top() : panel.bottom() + 1, 2)
            << what << ": the pointer does not start at the panel";
        EXPECT_GE(std::min(baseStart.x(), baseEnd.x()), panel.left()) << what << ": the pointer is off the panel";
        EXPECT_LE(std::max(baseStart.x(), baseEnd.x()), panel.right() + 1) << what << ": the pointer is off the panel";
        return;
    }
    EXPECT_NEAR(apex.y(), anchor.center().y(), 2) << what << ": the pointer is not at the anchor's centre";
    EXPECT_NEAR(apex.x(), right ? anchor.right() + 1 : anchor.left(), 2)
        << what << ": the pointer's apex is not at the anchor's edge";
    EXPECT_NEAR(baseStart.x(), right ? panel.left() : panel.right() + 1, 2)
        << what << ": the pointer does not start at the panel";
    EXPECT_GE(std::min(baseStart.y(), baseEnd.y()), panel.top()) << what << ": the pointer is off the panel";
    EXPECT_LE(std::max(baseStart.y(), baseEnd.y()), panel.bottom() + 1) << what << ": the pointer is off the panel";
}

// The pointer (apex last) is drawn so that it shows against what lay behind
// it: its tip, the part beside the anchor that the panel's shadow leaves alone,
// looks different in open than in before.
inline void expectPointerShown(const std::string &what, const QImage &before, const QImage &open,
                               const QPolygonF &pointer)
{
    ASSERT_GE(pointer.size(), 3) << what << ": no pointer";
    const QPointF apex = pointer[2];
    const QPolygonF tip({apex, apex + 0.4 * (pointer[0] - apex), apex + 0.4 * (pointer[1] - apex)});
    EXPECT_GT(differingPixels(before, open, tip.boundingRect().toAlignedRect(), 8), 0)
        << what << ": the pointer does not show";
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

// A list entry drawn from the start edge of the language in force: its ink
// (icon and text) nearer to that edge than to the other.
inline void expectStartsAtStartEdge(const std::string &what, QWidget *entry, Qt::LayoutDirection direction)
{
    ASSERT_NE(entry, nullptr) << what;
    const QImage shown = entry->grab().toImage();
    const QRect ink = inkBox(shown);
    ASSERT_FALSE(ink.isNull()) << what << ": nothing drawn";
    const int fromLeft = ink.left(), fromRight = shown.width() - 1 - ink.right();
    if (direction == Qt::RightToLeft)
        EXPECT_LT(fromRight, fromLeft) << what << ": the entry starts at the left";
    else
        EXPECT_LT(fromLeft, fromRight) << what << ": the entry starts at the right";
}

} // namespace brenlow::test
