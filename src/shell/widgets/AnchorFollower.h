#pragma once

#include "shell/widgets/CoalescedCall.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace brenlow {

// Keeps something placed against an anchor widget placed: `moved` runs (at
// most once per event-loop turn) when the anchor or any widget it sits in, up
// to and with its window, moves, changes size, shows or hides (a window resize,
// a reflow of the page, a scroll), and when the anchor goes. `locate` names the
// anchor anew each time, so that an anchor a rebuild replaced (a row's new
// swatch) is followed as well; it may return null while there is none.
class AnchorFollower : public QObject {
public:
    AnchorFollower(std::function<QWidget *()> locate, std::function<void()> moved, QObject *parent = nullptr);

    // The anchor as last located (null when there is none).
    QWidget *anchor() const { return m_anchor; }

    // A locator for an anchor that a rebuild may replace by a new widget of the
    // same objectName (a toolbar's button made anew on every sample, a row's
    // swatch on every change): the anchor while it lives, then the widget of its
    // name under the nearest of its former ancestors that still lives, in its
    // window. An anchor with no name is followed only while it lives.
    static std::function<QWidget *()> sameNamed(QWidget *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Locates the anchor and watches it and the widgets it sits in.
    void watch();

    std::function<QWidget *()> m_locate;
    std::function<void()> m_moved;
    QPointer<QWidget> m_anchor;
    QList<QPointer<QWidget>> m_watched;
    CoalescedCall m_follow;
};

} // namespace brenlow
