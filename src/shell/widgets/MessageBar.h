#pragma once

#include "core/MessageKind.h"
#include "core/Scheduler.h"

#include <QLabel>

#include <functional>
#include <optional>

namespace brenlow {

// A screen's message for the user: white on black, centred. A brief message
// (a refused choice, a file that could not be read) is on one line when it
// fits in the given width, else wrapped at that width, and shows for its
// reading time on the scheduler's time (MessageTime: a one-word confirmation
// a moment, a sentence that says what happened several seconds). A lasting one (a wait that ended without its answer, a
// melody that cannot be heard) stands on one line wherever its page is wide
// enough, and stays for its reading time, then until the user next presses a
// key or a mouse button, so that a user who looked away still finds it. A new
// message replaces the one shown. It stands over the bottom centre of its
// page, 30 above the bottom edge, unless a control of the page lies there:
// then it stands centred in the page's free area (setFreeArea), or else at the
// free place nearest the bottom centre, so that it never hides a control the
// user needs while it shows (a playback's Stop, a dialog's button), nor a
// message shown before it in the same window; a lasting one also keeps clear
// of a chart's axis labels and of a dialog box's edge where it can (readRects),
// wrapped to the width inside the box where its one line is wider than that.
// A lasting message whose matter is over goes at once (withdraw). Its text reads in the
// language's direction. When the language changes while it shows, it shows in
// the new language (the text of the same key), or goes when it is no plain
// translation (put together from parts).
class MessageBar : public QLabel {
    Q_OBJECT
public:
    // The shortest time a brief message shows (MessageTime::kBriefMs).
    static constexpr int kShowMs = 1500;
    // The shortest reading time of a lasting message.
    static constexpr int kMinReadingMs = 6000;
    // What a lasting message keeps from its page's sides.
    static constexpr int kSideMargin = 16;
    static constexpr double kDefaultWidth = 150;
    static constexpr int kBottom = 30;
    // How far a message or notice moved off its place keeps from the controls.
    static constexpr int kClearance = 8;

    explicit MessageBar(QWidget *page);
    ~MessageBar() override;

    // A brief message; maxWidth 0 or less: the default width.
    void showMessage(const QString &text, double maxWidth = 0);
    // A lasting message.
    void showLastingMessage(const QString &text);
    // For a bar over pages that may hold a window of another process (the
    // block editor's), which covers everything drawn into the window's own
    // surface: the bar stands in sight over such a window, letting the
    // pointer through to what lies under it (OverForeignWindows).
    void standOverForeignWindows();
    // The message as its kind says (maxWidth counts for a brief one only).
    void showMessage(const QString &text, double maxWidth, MessageKind kind);
    MessageKind kind() const { return m_kind; }
    // What `text` said is over: the bar goes when it shows that message.
    void withdraw(const QString &text);
    // How long a lasting message stays before the user's next key or press
    // takes it away.
    static int readingMs(const QString &text);
    // How long a brief message shows.
    static int briefMs(const QString &text);
    // Places the bar over its page (after the page resized or laid out again).
    void place();
    // Where the bar stands when its bottom place would cover a control: a part
    // of the page (page coordinates) that holds no control, asked for at each
    // placement. Unset, or too small for the bar: the free place nearest the
    // bottom centre (the bottom place when there is none).
    void setFreeArea(std::function<QRect()> area) { m_freeArea = std::move(area); }
    // That part now; empty when unset.
    QRect freeArea() const { return m_freeArea ? m_freeArea() : QRect(); }

    // The places (page coordinates) of the page's controls in sight: buttons,
    // sliders, fields, lists (their rows, not the empty part under them) and
    // editors, and areas that show the pointing
    // hand or a drawing surface's cross; those of `except` and its children left out, and those that a
    // widget drawn over them covers whole and takes the clicks of (the pages
    // under the route shown, a page under its full-page dialog).
    // With `withCoverable` false, the controls marked kCoverableProperty are
    // left out.
    static QList<QRect> controlRects(const QWidget *page, const QWidget *except = nullptr, bool withCoverable = true);
    // Set true on a large control a message may stand over where its page
    // leaves no free place, as long as what the control paints to be read
    // (PaintedTexts) stays in sight: a landing tile's picture. A message takes
    // no press, so the press reaches the control.
    static constexpr const char *kCoverableProperty = "brenlowCoverable";
    // What a lasting message keeps clear of besides the controls (page coordinates):
    // the texts that widgets in sight paint themselves (PaintedTexts), the
    // edges of the panels in sight (a dialog's box, marked by kPanelProperty),
    // so that a message stands wholly inside or wholly outside such a box
    // (left out with `withPanelEdges` false), and the dialogs' titles
    // (kPanelTitleProperty).
    static QList<QRect> readRects(const QWidget *page, bool withPanelEdges = true);
    // The places of those titles alone, which every message keeps clear of
    // where the controls leave room for that.
    static QList<QRect> titleRects(const QWidget *page);
    // Set true on a panel whose edges messages keep clear of.
    static constexpr const char *kPanelProperty = "brenlowPanel";
    // Set true on a title (a dialog's, a page's panel's), which messages keep clear of.
    static constexpr const char *kPanelTitleProperty = "brenlowPanelTitle";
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void waitForAct(bool waiting);
    void followLanguage();

    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    MessageKind m_kind = MessageKind::Brief;
    // The text shown, as it was given, and the key it translates (empty: none).
    QString m_message;
    QString m_key;
    // When the message was shown, in the order of all messages.
    quint64 m_shownOrder = 0;
    // A lasting message has been shown its reading time: the user's next key
    // or press takes it away.
    bool m_waitingForAct = false;
    std::function<QRect()> m_freeArea;
};

} // namespace brenlow
