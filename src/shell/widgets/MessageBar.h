#pragma once

#include "core/Scheduler.h"

#include <QLabel>

#include <functional>
#include <optional>

namespace brenlow {

// A screen's short message: white on black, centred, on one line when it fits
// in the given width, else wrapped at that width; shown for 1.5 s on the
// scheduler's time. A new message replaces the one shown. It stands over the
// bottom centre of its page, 30 above the bottom edge, unless a control of the
// page lies there: then it stands centred in the page's free area
// (setFreeArea), or else at the free place nearest the bottom centre, so that
// it never hides a control the user needs while it shows (a playback's Stop,
// a dialog's button). Its text reads in the language's direction.
class MessageBar : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShowMs = 1500;
    static constexpr double kDefaultWidth = 150;
    static constexpr int kBottom = 30;
    // How far a message or notice moved off its place keeps from the controls.
    static constexpr int kClearance = 8;

    explicit MessageBar(QWidget *page);
    ~MessageBar() override;

    // maxWidth 0 or less: the default width.
    void showMessage(const QString &text, double maxWidth = 0);
    // Places the bar over its page (after the page resized or laid out again).
    void place();
    // Where the bar stands when its bottom place would cover a control: a part
    // of the page (page coordinates) that holds no control, asked for at each
    // placement. Unset, or too small for the bar: the free place nearest the
    // bottom centre (the bottom place when there is none).
    void setFreeArea(std::function<QRect()> area) { m_freeArea = std::move(area); }

    // The places (page coordinates) of the page's controls in sight: buttons,
    // sliders, fields, lists and editors, and areas that show the pointing
    // hand; those of `except` and its children left out, and those that a
    // widget drawn over them covers whole and takes the clicks of (the pages
    // under the route shown, a page under its full-page dialog).
    static QList<QRect> controlRects(const QWidget *page, const QWidget *except = nullptr);
    // Whether `place` reaches into any of `controls`.
    static bool coversAny(const QList<QRect> &controls, const QRect &place);
    // The widest part of `band` that none of `controls` reaches into, the
    // band's whole height.
    static QRect widestGap(const QList<QRect> &controls, const QRect &band);
    // The place of `preferred`'s size inside `bounds` that reaches into none
    // of `controls` and keeps `clearance` from them, nearest to `preferred`;
    // none when there is no such place.
    static std::optional<QRect> nearestFreePlace(const QList<QRect> &controls, const QRect &preferred,
                                                 const QRect &bounds, int clearance);
    // The same for a row of the page (a header row), in `page`'s coordinates.
    static QRect widestGap(const QWidget *page, const QWidget *row);

private:
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    std::function<QRect()> m_freeArea;
};

} // namespace brenlow
