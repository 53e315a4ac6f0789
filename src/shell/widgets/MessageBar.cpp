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
#include <QHash>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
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

// The edges of those boxes, one pixel wide.
QList<QRect> panelEdges(const QWidget *page)
{
    QList<QRect> edges;
    for (const QRect &box : panelBoxes(page))
        edges << QRect(box.topLeft(), QSize(box.width(), 1)) << QRect(box.bottomLeft(), QSize(box.width(), 1))
              << QRect(box.topLeft(), QSize(1, box.height())) << QRect(box.topRight(), QSize(1, box.height()));
    return edges;
}

// The part of `local` (in `w`'s coordinates) in sight in `page` (page
// coordinates): what `w` and each widget it stands in up to the page show of
// it (a row scrolled out of its list shows nothing).
QRect inSight(const QWidget *w, const QWidget *page, const QRect &local)
{
    QRect place = local & w->rect();
    for (const QWidget *child = w; child != page; child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        if (!parent)
            return {};
        place = place.translated(child->pos()) & parent->rect();
    }
    return place;
}

// Where a label draws its text, in its own coordinates: its lines placed as
// its alignment and direction place them; a rich text takes its whole box.
QRect labelText(const QLabel *label)
{
    if (label->text().trimmed().isEmpty())
        return {};
    const int margin = label->margin();
    const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich)
        return box;
    const Qt::LayoutDirection direction = label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, label->alignment()))
                      | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    return label->fontMetrics().boundingRect(box, flags, label->text()) & label->rect();
}

// Whether `w` is among the widgets whose texts a page's reading counts: in
// sight, not a window of its own, not `except` nor inside it, not covered
// whole by a widget over it.
bool readable(const QWidget *w, const QWidget *page, const QWidget *except)
{
    return w->isVisibleTo(page) && !w->isWindow() && !(except && (w == except || except->isAncestorOf(w)))
           && !hiddenWhole(w, page, nullptr);
}

// The texts that painting widgets in sight keep in sight (a tile's label, an
// editor's caret lines), in page coordinates.
QList<QRect> paintedKept(const QWidget *page, const QWidget *except)
{
    QList<QRect> rects;
    for (const QWidget *w : page->findChildren<QWidget *>())
        if (const auto *painter = dynamic_cast<const PaintedTexts *>(w); painter && readable(w, page, except))
            for (const QRect &text : painter->keptTextRects())
                if (const QRect shown = inSight(w, page, text); !shown.isEmpty())
                    rects.append(shown);
    return rects;
}

// The text of a message laid out in lines `width` wide, as it is drawn: each
// line as tall as the fonts that draw it make it (an Arabic or Thai fallback
// font is taller than the Latin one), a word wider than the line broken
// rather than cut. Its height.
qreal layOutMessage(QTextLayout &layout, qreal width)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layout.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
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

QList<QRect> MessageBar::readRects(const QWidget *page, bool withPanelEdges, const QWidget *except)
{
    QList<QRect> rects;
    if (!page)
        return rects;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        const auto *painter = dynamic_cast<const PaintedTexts *>(w);
        const auto *label = qobject_cast<const QLabel *>(w);
        const bool title = w->property(kPanelTitleProperty).toBool();
        // Messages keep clear of each other by the order they came in (place).
        if (qobject_cast<const MessageBar *>(w))
            continue;
        if ((!painter && !label && !title) || !readable(w, page, except))
            continue;
        if (title)
            rects.append(inSight(w, page, w->rect()));
        else if (label)
            rects.append(inSight(w, page, labelText(label)));
        // What it keeps in sight (an editor's caret lines, their empty ends
        // included) is read too.
        if (painter)
            for (const QRect &text : painter->paintedTextRects() + painter->keptTextRects())
                rects.append(inSight(w, page, text));
    }
    rects.removeIf([](const QRect &r) { return r.isEmpty(); });
    if (withPanelEdges)
        rects += panelEdges(page);
    return rects;
}

QList<QRect> MessageBar::keptRects(const QWidget *page, const QWidget *except)
{
    QList<QRect> rects;
    if (!page)
        return rects;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<const QLabel *>(w);
        const bool title = w->property(kPanelTitleProperty).toBool();
        if ((!label && !title) || qobject_cast<const MessageBar *>(w) || !readable(w, page, except))
            continue;
        if (const QRect shown = inSight(w, page, title ? w->rect() : labelText(label)); !shown.isEmpty())
            rects.append(shown);
    }
    return rects + paintedKept(page, except);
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

int MessageBar::oneLineWidth() const
{
    ensurePolished();
    QTextLayout layout(text(), font());
    layOutMessage(layout, 1e6);
    qreal natural = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        natural = std::max(natural, layout.lineAt(i).naturalTextWidth());
    const QMargins margins = contentsMargins();
    // One pixel over the text's own width, which is seldom whole: laid out in
    // exactly its rounded width, the last word would go to a second line.
    return int(std::ceil(natural)) + 1 + margins.left() + margins.right() + 2 * margin();
}

QSize MessageBar::sizeHint() const { return QSize(oneLineWidth(), heightForWidth(oneLineWidth())); }

int MessageBar::heightForWidth(int width) const
{
    ensurePolished();
    const QMargins margins = contentsMargins();
    QTextLayout layout(text(), font());
    const qreal lines =
        layOutMessage(layout, std::max(1, width - margins.left() - margins.right() - 2 * margin()));
    return int(std::ceil(lines)) + margins.top() + margins.bottom() + 2 * margin();
}

void MessageBar::paintEvent(QPaintEvent *event)
{
    // The box as the style draws it, then the lines as heightForWidth measured them.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout(text(), font());
    const qreal height = layOutMessage(layout, std::max(1, box.width()));
    layout.draw(&painter, QPointF(box.left(), box.top() + std::max(0.0, (box.height() - height) / 2)));
}

void MessageBar::place()
{
    QWidget *page = parentWidget();
    if (!page)
        return;
    // One line where the maximum width (for a lasting message, the page's
    // width less its margins) holds it, else wrapped at that width.
    const bool lasting = m_kind == MessageKind::Lasting;
    const int widest = lasting ? std::max(0, page->width() - 2 * kSideMargin) : maximumWidth();
    const int oneLine = oneLineWidth();
    const int width = std::min({oneLine, widest, page->width()});
    // A message shown before this one keeps its place: this one stands clear of it.
    QList<QRect> earlier;
    QWidget *window = page->window();
    for (const MessageBar *other : window->findChildren<MessageBar *>())
        if (other != this && other->isVisible() && other->m_shownOrder < m_shownOrder)
            earlier.append(QRect(page->mapFrom(window, other->mapTo(window, QPoint(0, 0))), other->size()));
    const QList<QRect> controls = controlRects(page) + earlier;
    // The large controls a message may stand over, as long as it keeps clear
    // of their texts (a tile's picture, an editor's empty part), left out.
    const QList<QRect> fixedControls = controlRects(page, nullptr, false) + earlier;
    const QList<QRect> reads = readRects(page, false);
    const QList<QRect> edges = panelEdges(page);
    const QList<QRect> kept = keptRects(page);
    const QList<QRect> titles = titleRects(page);
    const QList<QRect> typed = paintedKept(page, nullptr) + earlier;
    // What it keeps clear of, from all of it to the least, giving up first
    // what is least read (see the class comment).
    const QList<QList<QRect>> levels{
        controls + reads + edges,
        fixedControls + reads + edges,
        fixedControls + reads,
        fixedControls + kept + edges,
        fixedControls + kept,
        fixedControls + titles + typed,
        fixedControls + typed,
        typed,
    };

    QHash<int, int> heights;
    const auto heightAt = [this, &heights](int w) {
        auto found = heights.constFind(w);
        if (found == heights.constEnd())
            found = heights.insert(w, heightForWidth(w));
        return *found;
    };
    const auto bottomPlace = [page, &heightAt](int w) {
        const int h = heightAt(w);
        return QRect((page->width() - w) / 2, page->height() - kBottom - h, w, h);
    };
    const QRect area = freeArea();
    // The bottom place, else the free area, else the free place nearest the
    // bottom place; none when every place of that width reaches into `keepClear`.
    const auto freePlace = [&](const QList<QRect> &keepClear, int w) -> std::optional<QRect> {
        const QRect spot = bottomPlace(w);
        if (!coversAny(keepClear, spot))
            return spot;
        const int h = spot.height();
        const QRect inArea(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
        if (area.width() >= w && area.height() >= h && !coversAny(keepClear, inArea))
            return inArea;
        return nearestFreePlace(keepClear, spot, page->rect(), kClearance);
    };

    // The widths it may take, widest (fewest lines) first: its one line; the
    // free area's width; the width inside a box in sight, so that it stands
    // wholly inside, and beside it, so that it stands wholly outside; then two
    // to eight lines. None narrower than its longest word.
    const QMargins margins = contentsMargins();
    const int sides = margins.left() + margins.right() + 2 * margin();
    const QFontMetricsF metrics(font());
    qreal longestWord = 0;
    for (const QString &word : text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    const int narrowest = std::min(width, int(std::ceil(longestWord)) + 1 + sides);
    QList<int> widths{width};
    if (area.width() > 0)
        widths.append(area.width());
    for (const QRect &box : panelBoxes(page))
        widths << box.width() - 2 * kSideMargin << box.left() - 2 * kClearance
               << page->width() - box.right() - 1 - 2 * kClearance;
    constexpr int kMostLines = 8;
    for (int lines = 2; lines <= kMostLines; ++lines)
        widths.append(int(std::ceil(qreal(oneLine - sides) / lines)) + 1 + sides);
    widths.removeIf([&](int w) { return w < narrowest || w > width; });
    std::sort(widths.begin(), widths.end(), std::greater<>());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());

    std::optional<QRect> spot;
    for (qsizetype level = 0; !spot && level < levels.size(); ++level)
        for (qsizetype i = 0; !spot && i < widths.size(); ++i)
            spot = freePlace(levels[level], widths[i]);
    setGeometry(spot ? *spot : bottomPlace(width));
}

} // namespace brenlow
