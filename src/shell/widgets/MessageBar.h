#pragma once

#include "core/Scheduler.h"

#include <QLabel>

#include <functional>

namespace brenlow {

// A screen's short message: white on black, centred, at most the given width
// wide, shown for 1.5 s on the scheduler's time. A new message replaces the
// one shown. It stands over the bottom centre of its page, 30 above the
// bottom edge, unless a control of the page lies there: then it stands centred
// in the page's free area (setFreeArea), so that it never hides a control the
// user needs while it shows (a playback's Stop).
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
    // Places the bar over its page (after the page resized or laid out again).
    void place();
    // Where the bar stands when its bottom place would cover a control: a part
    // of the page (page coordinates) that holds no control, asked for at each
    // placement. Unset, or too small for the bar: the bottom place.
    void setFreeArea(std::function<QRect()> area) { m_freeArea = std::move(area); }

    // The places (page coordinates) of the page's visible controls: buttons,
    // sliders, fields, lists and editors, and areas that show the pointing
    // hand; those of `except` and its children left out.
    static QList<QRect> controlRects(const QWidget *page, const QWidget *except = nullptr);
    // Whether `place` reaches into any of `controls`.
    static bool coversAny(const QList<QRect> &controls, const QRect &place);
    // The widest part of `band` that none of `controls` reaches into, the
    // band's whole height.
    static QRect widestGap(const QList<QRect> &controls, const QRect &band);
    // The same for a row of the page (a header row), in `page`'s coordinates.
    static QRect widestGap(const QWidget *page, const QWidget *row);

private:
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    std::function<QRect()> m_freeArea;
};

} // namespace brenlow
