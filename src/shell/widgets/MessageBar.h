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
// message replaces the one shown.
// It is drawn whole: its box is as tall as its lines laid out with the fonts
// that draw them (an Arabic or Thai fallback font's lines are taller than the
// Latin ones), measured and painted by one layout, and a word wider than the
// box breaks rather than being cut.
// It stands over the bottom centre of its page, 30 above the bottom edge,
// unless something the user uses or reads lies there: then centred in the
// page's free area (setFreeArea), or else at the free place nearest the
// bottom centre, on one line where a place holds it, else on as many more
// lines as a place needs. It keeps clear of the page's controls (a playback's
// Stop, a dialog's button), of the texts read there (labels, titles, a
// dialog's rows, a chart's axis labels, an editor's lines), of a dialog box's
// edge (it stands wholly inside or outside the box) and of a message shown
// before it in the same window. Where no place is clear of all of them, it
// gives up, one after the other, only what is read least: a large control's
// unread part (a tile's picture, an editor's empty part); a box's edge; an
// editor's lines away from its caret; the labels but not the titles; the
// titles; last the controls (it takes no press, so a press still reaches
// them). It never stands over a tile's label or the text being typed (an
// editor's caret line and the lines around it); where even that finds no
// place, it stands at its bottom place.
// A lasting message whose matter is over goes at once (withdraw). Its text
// reads in the language's direction. When the language changes while it shows, it shows in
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
    // The one-line size of the message, and its height when its box is
    // `width` wide: its lines as paintEvent lays them out.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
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
    // What a message keeps clear of besides the controls (page coordinates):
    // the texts of the labels in sight (a dialog's rows, a page's title), the
    // texts that widgets in sight paint themselves (PaintedTexts), the
    // edges of the panels in sight (a dialog's box, marked by kPanelProperty),
    // so that a message stands wholly inside or wholly outside such a box
    // (left out with `withPanelEdges` false), and the dialogs' titles
    // (kPanelTitleProperty); the parts scrolled out of sight left out, and
    // those of `except` and its children.
    static QList<QRect> readRects(const QWidget *page, bool withPanelEdges = true, const QWidget *except = nullptr);
    // Of those, what stays in sight even where a message must stand over a
    // large control's texts: the labels, the titles and the texts the
    // painting widgets keep (a tile's label, an editor's caret lines).
    static QList<QRect> keptRects(const QWidget *page, const QWidget *except = nullptr);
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
    void paintEvent(QPaintEvent *event) override;

private:
    // The width of the message on one line, its box's margins included.
    int oneLineWidth() const;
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
