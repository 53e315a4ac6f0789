#include "MessageBar.h"

#include "core/Registry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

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
    // A painted tap area (a note grid) says so by its cursor.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

} // namespace

MessageBar::MessageBar(QWidget *page) : QLabel(page)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // A message never takes a press: should it stand over a control after
    // all (a page too small for a free place), the press reaches the control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral(
        "background: black; color: white; font-size: 18px; font-weight: 500; padding: 12px 16px; border-radius: 4px;"));
    hide();
}

MessageBar::~MessageBar()
{
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
}

void MessageBar::showMessage(const QString &text, double maxWidth)
{
    setText(text);
    setMaximumWidth(int(maxWidth > 0 ? maxWidth : kDefaultWidth));
    setMinimumWidth(0);
    adjustSize();
    place();
    show();
    raise();
    if (auto *scheduler = Registry::find<Scheduler>()) {
        scheduler->cancel(m_timer);
        QPointer<MessageBar> self(this);
        m_timer = scheduler->after(kShowMs, [self] {
            if (self)
                self->hide();
        });
    }
}

QList<QRect> MessageBar::controlRects(const QWidget *page, const QWidget *except)
{
    QList<QRect> rects;
    if (!page)
        return rects;
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        if (qobject_cast<const MessageBar *>(w) || !w->isVisibleTo(page) || w->isWindow() || !isControl(w)
            || (except && (w == except || except->isAncestorOf(w))))
            continue;
        const QRect place(w->mapTo(page, QPoint(0, 0)), w->size());
        if (!place.isEmpty())
            rects.append(place);
    }
    return rects;
}

bool MessageBar::coversAny(const QList<QRect> &controls, const QRect &place)
{
    return std::any_of(controls.begin(), controls.end(), [&place](const QRect &c) { return c.intersects(place); });
}

QRect MessageBar::widestGap(const QList<QRect> &controls, const QRect &band)
{
    QList<std::pair<int, int>> taken; // the spans of the controls that reach into the band
    for (const QRect &control : controls)
        if (control.intersects(band))
            taken.append({control.left(), control.right() + 1});
    std::sort(taken.begin(), taken.end());
    taken.append({band.right() + 1, band.right() + 1});
    int best = 0, bestLeft = band.left(), from = band.left();
    for (const auto &[left, right] : taken) {
        if (left - from > best) {
            best = left - from;
            bestLeft = from;
        }
        from = std::max(from, right);
    }
    return QRect(bestLeft, band.top(), best, band.height());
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
    const QSize size = sizeHint().boundedTo(QSize(maximumWidth(), page->height()));
    const int h = heightForWidth(size.width()) > 0 ? heightForWidth(size.width()) : size.height();
    QRect spot((page->width() - size.width()) / 2, page->height() - kBottom - h, size.width(), h);
    if (m_freeArea) {
        const QList<QRect> controls = controlRects(page);
        const auto covers = [&controls](const QRect &r) { return coversAny(controls, r); };
        const QRect area = m_freeArea();
        if (covers(spot) && area.width() >= size.width() && area.height() >= h) {
            const QRect free(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - h) / 2,
                             size.width(), h);
            if (!covers(free))
                spot = free;
        }
    }
    setGeometry(spot);
}

} // namespace brenlow
