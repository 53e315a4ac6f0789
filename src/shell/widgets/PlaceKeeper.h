#pragma once

#include "shell/widgets/CoalescedCall.h"

#include <QObject>

#include <functional>

class QWidget;

namespace brenlow {

// Keeps an overlay (a notice, a message) placed over the widget it stands in:
// while the overlay shows, `place` runs again (at most once per event-loop
// turn) whenever that widget, or any widget inside it other than the overlay
// and its own parts, shows, hides, moves, changes size or turns its direction:
// a route opened or closed, a page rebuilt in a new language, a window resized,
// a toolbar whose Record turned into Stop.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget *overlay, std::function<void()> place);
    ~PlaceKeeper() override;

    // Said by a widget whose texts moved inside it while the widget stayed
    // (an editor's caret went to another line, its lines scrolled): the
    // overlays shown over it are placed again, as for a move.
    static void contentsMoved(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setWatching(bool watching);

    QWidget *m_overlay;
    CoalescedCall m_place;
    bool m_watching = false;
};

} // namespace brenlow
