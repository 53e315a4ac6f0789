#include "NoticeBar.h"

#include "IconButtonWidget.h"
#include "MessageBar.h"
#include "OverForeignWindows.h"
#include "PlaceKeeper.h"
#include "TabStops.h"

#include "control/ControlController.h"
#include "control/StopAction.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace brenlow {

namespace {
constexpr int kPadding = 12;
const QColor kStopRed(0xDD, 0x21, 0x21);
} // namespace

NoticeBar::NoticeBar(ControlController &control, QWidget *rootView)
    : QWidget(rootView), m_control(control), m_slide(new QPropertyAnimation(this, "pos", this))
{
    setObjectName(QStringLiteral("NoticeBar"));
    setProperty("brenlowOverlay", true);
    // Shown, its buttons are stops of the page or dialog in sight.
    setProperty(TabStops::kJoinsTabOrder, true);
    setAttribute(Qt::WA_TranslucentBackground);
    m_slide->setDuration(250);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    new PlaceKeeper(this, [this] { place(false); });
    // In sight over a window of another process (the block editor's), its
    // buttons pressable there.
    OverForeignWindows::keepInSight(this, OverForeignWindows::Pointer::Taken);
    connect(&m_control, &ControlController::noticeChanged, this, &NoticeBar::rebuild);
    // Asked from a menu's entry, the notice came while the menu held the
    // keyboard; the menu then closes and hands the keyboard back to its
    // button, which is what opened the notice.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (m_control.notice().isShown() && old && old == m_opener && !old->isVisible() && now
            && !isAncestorOf(now) && now->window() == window())
            m_opener = now;
    });
    hide();
}

void NoticeBar::rebuild()
{
    const Notice &notice = m_control.notice();
    QWidget *focus = QApplication::focusWidget();
    // What held the keyboard as the notice came takes it back when the
    // notice's buttons go.
    if (!isVisible() && notice.isShown() && focus && !isAncestorOf(focus) && focus->window() == window())
        m_opener = focus;
    // The keyboard on one of its buttons (Stop pressed with Space) goes back
    // to that control as the buttons go, else it stays in the page or dialog
    // in sight.
    if (focus && isAncestorOf(focus))
        giveBack();
    delete m_content;
    m_content = nullptr;
    m_stopButton = m_closeButton = nullptr;
    m_text = nullptr;
    delete layout();
    if (!notice.isShown()) {
        m_slide->stop();
        hide();
        return;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPadding, 8, kPadding, 8);
    m_content = new QWidget(this);
    outer->addWidget(m_content);

    if (notice.kind == Notice::Kind::StopFirst) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_text = new QLabel(Helpers::inTextDirection(notice.text), m_content);
        m_text->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 500;"));
        row->addWidget(m_text);
        row->addSpacing(10);
        // In reading order: the stop button follows the text in every direction.
        m_stopButton = new IconButtonWidget(kStopRed, Qt::black, [] { Helpers::stopAction(); }, 60,
                                            {.iconHeight = 28, .iconWidth = 28,
                                             .imgPath = QStringLiteral("assets/svg/General/stop.svg"),
                                             .tooltip = translate(QStringLiteral("stop"))},
                                            m_content);
        m_stopButton->setObjectName(QStringLiteral("NoticeStopButton"));
        row->addWidget(m_stopButton);
        row->addStretch();
        m_closeButton = new IconButtonWidget(Qt::transparent, Qt::white, [this] { m_control.closeNotice(); }, 40,
                                             {.icon = Glyph::Close, .iconWidth = 24}, m_content);
        m_closeButton->setObjectName(QStringLiteral("NoticeCloseButton"));
        row->addWidget(m_closeButton);
    } else {
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        if (!notice.title.isEmpty()) {
            auto *title = new QLabel(Helpers::inTextDirection(notice.title), m_content);
            title->setObjectName(QStringLiteral("NoticeTitle"));
            title->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 800;"));
            title->setWordWrap(true);
            column->addWidget(title);
        }
        m_text = new QLabel(Helpers::inTextDirection(notice.text), m_content);
        m_text->setWordWrap(true);
        if (notice.kind == Notice::Kind::Restart) {
            m_text->setAlignment(Qt::AlignCenter);
            m_text->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 500;"));
        } else {
            m_text->setStyleSheet(QStringLiteral("color: white; font-size: 14px; font-weight: 300;"));
        }
        column->addWidget(m_text);
    }
    if (m_text)
        m_text->setObjectName(QStringLiteral("NoticeText"));
    // A bar already on screen would show its new parts only later, so its
    // height would be measured without them: they show now.
    m_content->show();
    for (QWidget *part : m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        part->show();
    show();
    raise();
    place(true);
}

void NoticeBar::place(bool animate)
{
    const Notice &notice = m_control.notice();
    QWidget *root = parentWidget();
    if (!notice.isShown() || !root)
        return;
    const int width = std::min(int(notice.maxWidth) + 2 * kPadding, root->width());
    // The stop-first text keeps one line wherever it has room.
    const bool stopFirst = m_stopButton && m_text;
    const auto wrapStopFirst = [this, stopFirst](bool wrap) {
        if (!stopFirst || m_text->wordWrap() == wrap)
            return;
        m_text->setWordWrap(wrap);
        // Wrapped, the text takes the row's spare width, so that it wraps no
        // more than it must.
        static_cast<QBoxLayout *>(m_content->layout())->setStretchFactor(m_text, wrap ? 1 : 0);
        // Measured at once, not after the next layout pass.
        m_content->layout()->invalidate();
        layout()->invalidate();
    };
    wrapStopFirst(false);
    const auto sizeAt = [this](int w) {
        const int h = std::max(layout() ? layout()->heightForWidth(w) : 0, sizeHint().height());
        return QSize(w, std::max(h, 40));
    };
    // Centred at the top, unless a control of the page lies there: then
    // centred in the widest stretch of that band that holds no control. Where
    // the stretch is narrower than the notice, the notice takes its width and
    // its text wraps, as long as the taller notice still covers no control;
    // else it stands at the free place nearest the top centre. It keeps clear
    // of what is read besides (a dialog's title and box edge, a chart's axis
    // labels) wherever the controls leave room for that.
    const QList<QRect> controlsOnly = MessageBar::controlRects(root, this);
    const auto placeAmong = [&](const QList<QRect> &controls) {
        const auto covers = [&controls](const QRect &r) { return MessageBar::coversAny(controls, r); };
        wrapStopFirst(false);
        QRect place(QPoint((root->width() - width) / 2, notice.topMargin), sizeAt(width));
        if (!covers(place))
            return std::optional<QRect>(place);
        const QRect gap = MessageBar::widestGap(controls, QRect(0, place.top(), root->width(), place.height()));
        if (gap.width() >= width) {
            place.moveLeft(gap.left() + (gap.width() - width) / 2);
            return std::optional<QRect>(place);
        }
        wrapStopFirst(true);
        const QRect room = gap.adjusted(MessageBar::kClearance, 0, -MessageBar::kClearance, 0);
        const QRect narrowed(room.topLeft(), sizeAt(room.width()));
        if (room.width() >= m_content->minimumSizeHint().width() + 2 * kPadding && !covers(narrowed))
            return std::optional<QRect>(narrowed);
        wrapStopFirst(false);
        return MessageBar::nearestFreePlace(controls, place, root->rect(), MessageBar::kClearance);
    };
    std::optional<QRect> found = placeAmong(controlsOnly + MessageBar::readRects(root, true, this));
    if (!found)
        found = placeAmong(controlsOnly);
    // No place off the controls: over a large control's less needed part
    // (a landing tile's picture), its label left in sight.
    if (!found)
        found = placeAmong(MessageBar::controlRects(root, this, false) + MessageBar::readRects(root, false, this));
    const QRect place = found ? *found : QRect(QPoint((root->width() - width) / 2, notice.topMargin), sizeAt(width));
    resize(place.size());
    const QPoint target = place.topLeft();
    if (!animate && m_slide->state() == QAbstractAnimation::Running) {
        // Placed again while sliding in: the slide ends at the new place.
        m_slide->setEndValue(target);
    } else if (animate) {
        m_slide->stop();
        m_slide->setStartValue(QPoint(target.x(), -this->height()));
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        move(target);
    }
}

void NoticeBar::giveBack()
{
    QWidget *layer = TabStops::layerInSight(window());
    QWidget *opener = m_opener;
    if (opener && layer && (opener == layer || layer->isAncestorOf(opener)) && !isAncestorOf(opener)
        && opener->isVisibleTo(window()) && opener->isEnabled())
        opener->setFocus(Qt::OtherFocusReason);
    else if (layer)
        layer->setFocus(Qt::OtherFocusReason);
}

bool NoticeBar::focusNextPrevChild(bool next)
{
    // Tab goes on among the stops of the page or dialog in sight, which read
    // this notice's buttons in their place.
    if (QWidget *layer = isVisible() ? TabStops::layerInSight(window()) : nullptr) {
        TabStops::move(layer, next);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, Qt::black);
}

} // namespace brenlow
