#include "MessageBar.h"

#include "OverForeignWindows.h"
#include "PaintedTexts.h"
#include "PlaceKeeper.h"

#include "core/MessageTime.h"
#include "core/Registry.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>
#include <functional>

namespace brenlow {

namespace {

bool isControl(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    // Editors and lists; a plain scroll area only holds other widgets.
    if (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w))
        return true;
    // A painted tap area (a note grid) or drawing surface (a pixel canvas)
    // says so by its cursor.
    return w->testAttribute(Qt::WA_SetCursor)
           && (w->cursor().shape() == Qt::PointingHandCursor || w->cursor().shape() == Qt::CrossCursor);
}

// Whether a widget drawn after `w` or one of its ancestors up to `page` (so
// over it) covers the whole of `w` and takes its clicks: a route's page over
// the pages under it, a full-page dialog over its page. Such a control is out
// of the user's reach, so a notice may stand over it.
bool hiddenWhole(const QWidget *w, const QWidget *page, const QWidget *except)
{
    QRect place(QPoint(0, 0), w->size());
    for (const QWidget *child = w; child != page; child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        if (!parent)
            return false;
        place.translate(child->pos());
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i) {
            const auto *over = qobject_cast<const QWidget *>(siblings.at(i));
            if (over && over != except && !over->isHidden() && !over->isWindow()
                && !over->testAttribute(Qt::WA_TransparentForMouseEvents) && over->geometry().contains(place))
                return true;
        }
    }
    return false;
}

// The spans [from, to) of `band` that none of `controls` reaches into, left to right.
QList<std::pair<int, int>> freeSpans(const QList<QRect> &controls, const QRect &band)
{
    QList<std::pair<int, int>> taken;
    for (const QRect &control : controls)
        if (control.intersects(band))
            taken.append({control.left(), control.right() + 1});
    std::sort(taken.begin(), taken.end());
    taken.append({band.right() + 1, band.right() + 1});
    QList<std::pair<int, int>> spans;
    int from = band.left();
    for (const auto &[left, right] : taken) {
        if (left > from)
            spans.append({from, left});
        from = std::max(from, right);
    }
    return spans;
}

// The part of `w` a press acts on: a list's header and rows, not the empty
// part under its last row (a list that scrolls is rows to its end).
QSize controlSize(const QWidget *w)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(w);
    if (!view || !view->model())
        return w->size();
    const int rows = view->model()->rowCount(view->rootIndex());
    const int used = rows > 0 ? view->visualRect(view->model()->index(rows - 1, 0, view->rootIndex())).bottom() + 1 : 0;
    const int bottom = view->viewport()->mapTo(w, QPoint(0, std::max(0, used))).y() + view->frameWidth();
    return QSize(w->width(), std::clamp(bottom, 0, w->height()));
}

// The boxes (page coordinates) of the panels in sight whose edges messages keep clear of.
QList<QRect> panelBoxes(const QWidget *page)
{
    QList<QRect> boxes;
    for (const QWidget *w : page->findChildren<QWidget *>())
        if (w->property(MessageBar::kPanelProperty).toBool() && w->isVisibleTo(page) && !w->isWindow()
            && !hiddenWhole(w, page, nullptr))
            boxes.append(QRect(w->mapTo(page, QPoint(0, 0)), w->size()));
    return boxes;
}

} // namespace

MessageBar::MessageBar(QWidget *page) : QLabel(page)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // A message never takes a press: should it stand over a control after
    // all (a page too small for a free place), the press reaches the control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    new PlaceKeeper(this, [this] { place(); });
    setStyleSheet(QStringLiteral(
        "background: black; color: white; font-size: 18px; font-weight: 500; padding: 12px 16px; border-radius: 4px;"));
    hide();
    if (auto *translations = Registry::find<Translations>())
        connect(translations, &Translations::languageChanged, this, &MessageBar::followLanguage);
}

MessageBar::~MessageBar()
{
    waitForAct(false);
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
}

void MessageBar::withdraw(const QString &text)
{
    // Said in the language of its time, or in the one in force.
    if (isHidden() || (text != m_message && (m_key.isEmpty() || text != translate(m_key))))
        return;
    waitForAct(false);
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
    hide();
}

int MessageBar::readingMs(const QString &text) { return MessageTime::readingMs(text, kMinReadingMs); }

int MessageBar::briefMs(const QString &text) { return MessageTime::readingMs(text, kShowMs); }

static_assert(MessageBar::kShowMs == MessageTime::kBriefMs);
static_assert(MessageBar::kMinReadingMs == MessageTime::kLastingMs);

void MessageBar::showMessage(const QString &text, double maxWidth)
{
    showMessage(text, maxWidth, MessageKind::Brief);
}

void MessageBar::showLastingMessage(const QString &text) { showMessage(text, 0, MessageKind::Lasting); }

void MessageBar::standOverForeignWindows()
{
    OverForeignWindows::keepInSight(this, OverForeignWindows::Pointer::PassesThrough);
}

void MessageBar::showMessage(const QString &text, double maxWidth, MessageKind kind)
{
    static quint64 shownCount = 0;
    waitForAct(false);
    m_kind = kind;
    m_shownOrder = ++shownCount;
    m_message = text;
    const auto *translations = Registry::find<Translations>();
    m_key = translations ? translations->keyOf(text) : QString();
    const bool lasting = kind == MessageKind::Lasting;
    setText(Helpers::inTextDirection(text));
    // A lasting message is as wide as its page lets it be (place).
    setMaximumWidth(lasting ? QWIDGETSIZE_MAX : int(maxWidth > 0 ? maxWidth : kDefaultWidth));
    setMinimumWidth(0);
    place();
    show();
    raise();
    if (auto *scheduler = Registry::find<Scheduler>()) {
        scheduler->cancel(m_timer);
        QPointer<MessageBar> self(this);
        m_timer = scheduler->after(lasting ? readingMs(text) : briefMs(text), [self, lasting] {
            if (!self)
                return;
            self->m_timer = Scheduler::kNoTimer;
            if (lasting)
                self->waitForAct(true);
            else
                self->hide();
        });
    }
}

void MessageBar::followLanguage()
{
    if (isHidden())
        return;
    if (m_key.isEmpty()) {
        withdraw(m_message);
        return;
    }
    setText(Helpers::inTextDirection(translate(m_key)));
    place();
}

void MessageBar::waitForAct(bool waiting)
{
    if (waiting == m_waitingForAct || !qApp)
        return;
    m_waitingForAct = waiting;
    if (waiting)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_waitingForAct
        && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::TouchBegin)) {
        // Read: the user is back and acts. The press itself goes on to its control.
        waitForAct(false);
        hide();
    }
    return QLabel::eventFilter(watched, event);
}

QList<QRect> MessageBar::controlRects(const QWidget *page, const QWidget *except, bool withCoverable)
{
    QList<QRect> rects;
    if (!page)
        return rects;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        if (qobject_cast<const MessageBar *>(w) || !w->isVisibleTo(page) || w->isWindow() || !isControl(w)
            || (!withCoverable && w->property(kCoverableProperty).toBool())
            || (except && (w == except || except->isAncestorOf(w))) || hiddenWhole(w, page, except))
            continue;
        const QRect place(w->mapTo(page, QPoint(0, 0)), controlSize(w));
        if (!place.isEmpty())
            rects.append(place);
    }
    return rects;
}

QList<QRect> MessageBar::readRects(const QWidget *page, bool withPanelEdges)
{
    QList<QRect> rects;
    if (!page)
        return rects;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        const auto *painter = dynamic_cast<const PaintedTexts *>(w);
        const bool panel = w->property(kPanelProperty).toBool();
        const bool title = w->property(kPanelTitleProperty).toBool();
        if ((!painter && !panel && !title) || !w->isVisibleTo(page) || w->isWindow() || hiddenWhole(w, page, nullptr))
            continue;
        const QPoint origin = w->mapTo(page, QPoint(0, 0));
        if (title)
            rects.append(QRect(origin, w->size()));
        if (painter)
            for (const QRect &text : painter->paintedTextRects())
                rects.append(text.translated(origin));
        if (panel && withPanelEdges) {
            const QRect box(origin, w->size());
            rects << QRect(box.topLeft(), QSize(box.width(), 1)) << QRect(box.bottomLeft(), QSize(box.width(), 1))
                  << QRect(box.topLeft(), QSize(1, box.height())) << QRect(box.topRight(), QSize(1, box.height()));
        }
    }
    return rects;
}

QList<QRect> MessageBar::titleRects(const QWidget *page)
{
    QList<QRect> rects;
    if (!page)
        return rects;
    for (const QWidget *w : page->findChildren<QWidget *>())
        if (w->property(kPanelTitleProperty).toBool() && w->isVisibleTo(page) && !w->isWindow()
            && !hiddenWhole(w, page, nullptr))
            rects.append(QRect(w->mapTo(page, QPoint(0, 0)), w->size()));
    return rects;
}

bool MessageBar::coversAny(const QList<QRect> &controls, const QRect &place)
{
    return std::any_of(controls.begin(), controls.end(), [&place](const QRect &c) { return c.intersects(place); });
}

QRect MessageBar::widestGap(const QList<QRect> &controls, const QRect &band)
{
    int best = 0, bestLeft = band.left();
    for (const auto &[from, to] : freeSpans(controls, band)) {
        if (to - from > best) {
            best = to - from;
            bestLeft = from;
        }
    }
    return QRect(bestLeft, band.top(), best, band.height());
}

std::optional<QRect> MessageBar::nearestFreePlace(const QList<QRect> &controls, const QRect &preferred,
                                                  const QRect &bounds, int clearance)
{
    const QSize size = preferred.size();
    // The nearest place stands at the preferred height or just clear of a
    // control above or below it.
    QList<int> tops{preferred.top()};
    for (const QRect &control : controls)
        tops << control.bottom() + 1 + clearance << control.top() - clearance - size.height();
    std::optional<QRect> best;
    qint64 bestDistance = 0;
    for (const int top : tops) {
        if (top < bounds.top() || top + size.height() - 1 > bounds.bottom())
            continue;
        const QRect band(bounds.left(), top - clearance, bounds.width(), size.height() + 2 * clearance);
        for (const auto &[from, to] : freeSpans(controls, band)) {
            const int left = from + clearance, right = to - clearance;
            if (right - left < size.width())
                continue;
            const int x = std::clamp(preferred.left(), left, right - size.width());
            const qint64 dx = x - preferred.left(), dy = top - preferred.top();
            if (!best || dx * dx + dy * dy < bestDistance) {
                best = QRect(QPoint(x, top), size);
                bestDistance = dx * dx + dy * dy;
            }
        }
    }
    return best;
}

QRect MessageBar::widestGap(const QWidget *page, const QWidget *row)
{
    if (!page || !row || (row != page && !page->isAncestorOf(row)))
        return {};
    return widestGap(controlRects(page), QRect(row->mapTo(page, QPoint(0, 0)), row->size()));
}

void MessageBar::place()
{
    QWidget *page = parentWidget();
    if (!page)
        return;
    // One line where the maximum width (for a lasting message, the page's
    // width less its margins) holds it, else wrapped at that width.
    setWordWrap(false);
    const int oneLine = sizeHint().width();
    setWordWrap(true);
    const bool lasting = m_kind == MessageKind::Lasting;
    const int widest = lasting ? std::max(0, page->width() - 2 * kSideMargin) : maximumWidth();
    const int width = std::min({oneLine, widest, page->width()});
    QList<QRect> controls = controlRects(page);
    // Where the page leaves no free place: the large controls' less needed
    // parts (a landing tile's picture, not its label) may be stood over.
    QList<QRect> lastResort = controlRects(page, nullptr, false) + readRects(page, false);
    // A message shown before this one keeps its place: this one stands clear of it.
    QWidget *window = page->window();
    for (const MessageBar *other : window->findChildren<MessageBar *>())
        if (other != this && other->isVisible() && other->m_shownOrder < m_shownOrder) {
            const QRect shown(page->mapFrom(window, other->mapTo(window, QPoint(0, 0))), other->size());
            controls.append(shown);
            lastResort.append(shown);
        }
    // A lasting message stays while the user reads the page under it: it keeps
    // clear of what is read there too (the titles of the page's panels and
    // dialogs, a tile's label, a chart's axis numbers and titles): wholly
    // inside or outside a dialog's box, else at least off the texts (across a
    // box's edge), on one line where that finds room, else on more lines
    // (a long German line at 1400 wide finds no band of the page that holds
    // it off the Control panels' titles); only where no place of any of those
    // widths keeps off them, off the controls alone.
    // A brief one answers a press and stands where the user looks.
    const QList<QRect> offControls = controls;
    const QList<QRect> offBoxes = lasting ? controls + readRects(page) : controls;
    const QList<QRect> offTexts = lasting ? controls + readRects(page, false) : controls;
    const auto covers = [&controls](const QRect &r) { return coversAny(controls, r); };
    const QRect area = freeArea();
    const auto heightAt = [this](int w) { return heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height(); };
    const auto bottomPlace = [page, &heightAt](int w) {
        const int h = heightAt(w);
        return QRect((page->width() - w) / 2, page->height() - kBottom - h, w, h);
    };
    // The bottom place, else the free area, else the free place nearest the
    // bottom place; none when every place of that width covers a control.
    const auto freePlace = [&](int w) -> std::optional<QRect> {
        const QRect spot = bottomPlace(w);
        if (!covers(spot))
            return spot;
        const int h = spot.height();
        const QRect inArea(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
        if (area.width() >= w && area.height() >= h && !covers(inArea))
            return inArea;
        return nearestFreePlace(controls, spot, page->rect(), kClearance);
    };
    // A lasting message that finds no room on one line wraps rather than
    // cover a control or cross a dialog box's edge: to the free area's width,
    // else to the width inside a box in sight (the widest first), so that it
    // stands wholly inside that box.
    QList<int> wrapped{width};
    if (lasting) {
        if (area.width() > 0 && area.width() < width)
            wrapped.append(area.width());
        QList<int> inside;
        for (const QRect &box : panelBoxes(page))
            if (const int w = box.width() - 2 * kSideMargin; w > 0 && w < width)
                inside.append(w);
        std::sort(inside.begin(), inside.end(), std::greater<>());
        wrapped += inside;
    }
    // Two, three or four lines, half, a third or a quarter as wide.
    QList<int> narrower;
    for (int lines = 2; lines <= 4; ++lines)
        if (const int w = width / lines + 2 * kSideMargin; w < width)
            narrower.append(w);
    const auto placeAmong = [&](const QList<QRect> &keepClear, const QList<int> &widths) {
        controls = keepClear;
        std::optional<QRect> spot;
        for (qsizetype i = 0; !spot && i < widths.size(); ++i)
            spot = freePlace(widths[i]);
        return spot;
    };
    std::optional<QRect> spot;
    if (lasting)
        for (const auto &[keepClear, widths] : {std::pair(offBoxes, wrapped), std::pair(offTexts, wrapped),
                                                std::pair(offBoxes, narrower), std::pair(offTexts, narrower)})
            if (!spot)
                spot = placeAmong(keepClear, widths);
    // A brief message, and a lasting one that finds no room off what is
    // read, keeps off the titles where it can and off the controls always;
    // where no place is off the controls, it stands over the less needed part
    // of a large control rather than over the texts read there.
    const QList<QRect> offTitles = offControls + titleRects(page);
    for (const auto &keepClear : {offTitles, offControls, lastResort})
        if (!spot)
            spot = placeAmong(keepClear, wrapped + narrower);
    setGeometry(spot ? *spot : bottomPlace(width));
}

} // namespace brenlow
