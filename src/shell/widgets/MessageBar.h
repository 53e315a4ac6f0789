#pragma once

#include "core/Scheduler.h"

#include <QLabel>

namespace brenlow {

// A screen's short message at the bottom of its page: white on black, centred,
// at most the given width wide, shown for 1.5 s on the scheduler's time. A new
// message replaces the one shown.
class MessageBar : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShowMs = 1500;
    static constexpr double kDefaultWidth = 150;
    static constexpr int kBottom = 30;

    explicit MessageBar(QWidget *page);
    ~MessageBar() override;

    // maxWidth 0 or less: the default width.
    void showMessage(const QString &text, double maxWidth = 0);
    // Places the bar over the bottom centre of its page (after the page resized).
    void place();

private:
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
};

} // namespace brenlow
