/*
 * Draws the small widgets laid over the line chart's plot and turns mouse events on them into
 * calls of the callbacks given at construction. Pills, bubbles and icons act on the press, the
 * regression label on the release, and an unlocked dot reports a drag as start, moves and end.
 * None of them knows its data position: SplineChart moves them after a replot from their size(),
 * so each constructor must leave the widget at its final size.
 */
#include "SplineAnnotationWidgets.h"

#include "RegressionNote.h"

#include "shell/widgets/Glyph.h"
#include "shell/widgets/SizedImageFromBase64.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// Sized in pixels, not points, so that the text keeps its proportion to the fixed heights below at
// any screen DPI.
QFont mediumFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Medium);
    return font;
}

constexpr int kPillHeight = 42;
constexpr int kPillPadding = 10;
constexpr int kDot = 16;
constexpr int kIcon = 30;
constexpr int kRegressionHeight = 50;
// Part of the 50 above, not added to it: the room kept free under the box for the pointer.
constexpr int kRegressionGap = 14;
constexpr int kRegressionPadding = 5;

} // namespace

MarkerPill::MarkerPill(const QString &text, const QString &accessibleName, std::function<void()> onPress, QWidget *parent)
    : QWidget(parent), m_text(text), m_onPress(std::move(onPress))
{
    setObjectName(QStringLiteral("MarkerPill"));
    setAccessibleName(accessibleName);
    // Set before resize(): sizeHint() measures the text in this font.
    setFont(mediumFont(14));
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

QSize MarkerPill::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(m_text) + 2 * kPillPadding + 2, kPillHeight};
}

void MarkerPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#E7A900")));
    // Half the height, 21 of 42, rounds the ends to semicircles.
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

void MarkerPill::mousePressEvent(QMouseEvent *event)
{
    // SplineChart's event filter has already seen this press. Left unaccepted, it would climb to
    // the plot and be handled there a second time.
    event->accept();
    // Calling an empty std::function throws, hence the test here and in the other handlers.
    if (m_onPress)
        m_onPress();
}

MarkerDot::MarkerDot(bool locked, Drag drag, QWidget *parent) : QWidget(parent), m_locked(locked), m_drag(std::move(drag))
{
    setObjectName(locked ? QStringLiteral("LockedMarkerDot") : QStringLiteral("MarkerDot"));
    setFixedSize(kDot, kDot);
    if (!locked)
        setCursor(Qt::SizeHorCursor);
}

void MarkerDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_locked) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        // The 2 px pen is centred on the ellipse's edge, so drawing 1 px further in keeps the
        // whole outline inside the 16 × 16 widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(rect());
    }
}

void MarkerDot::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The press is still accepted, but m_dragging stays false, so the moves and the release that
    // follow do nothing.
    if (m_locked)
        return;
    m_dragging = true;
    if (m_drag.start)
        m_drag.start();
}

void MarkerDot::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Global, because the dot itself moves during the drag and a local x would shift with it. The
    // chart subtracts its own global origin.
    if (m_dragging && m_drag.move)
        m_drag.move(event->globalPosition().x());
}

void MarkerDot::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Clears the flag before the callback runs, and lets end follow only a press that began a
    // drag.
    if (!std::exchange(m_dragging, false))
        return;
    if (m_drag.end)
        m_drag.end();
}

NoteBubble::NoteBubble(const NoteData &note, const QString &accessibleName, std::function<void()> onPress, QWidget *parent)
    : QWidget(parent), m_onPress(std::move(onPress))
{
    setObjectName(QStringLiteral("NoteBubble"));
    setAccessibleName(accessibleName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A missing picture and one without bytes both fall back to the text.
    if (note.imgData && !note.imgData->isEmpty()) {
        // The note holds the picture's bytes (Base64 only in the file).
        layout->addWidget(new SizedImageFromBase64(QString::fromLatin1(note.imgData->toBase64()), note.text, this));
    } else {
        auto *label = new QLabel(note.text, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(150);
        label->setStyleSheet(QStringLiteral(
            "background: white; border: 1px solid white; border-radius: 4px; color: black; font-size: 18px; padding: 4px;"));
        layout->addWidget(label);
    }
    // The shadow is painted beyond the bubble's edges without changing size(), so the chart places
    // the bubble as if it had none.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(24);
    setGraphicsEffect(shadow);
    // No layout manages the bubble from outside, so it takes its size from its content here, once
    // the child is in place.
    adjustSize();
}

void NoteBubble::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_onPress)
        m_onPress();
}

NoteIcon::NoteIcon(const QString &accessibleName, std::function<void()> onPress, QWidget *parent)
    : QWidget(parent), m_onPress(std::move(onPress))
{
    setObjectName(QStringLiteral("NoteIcon"));
    setAccessibleName(accessibleName);
    setFixedSize(kIcon, kIcon);
    setCursor(Qt::PointingHandCursor);
}

void NoteIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(rect());
    const QPixmap icon = renderSvg(QStringLiteral("assets/svg/DataLogging/general/msg.svg"), QSizeF(20, 20), QColor(),
                                   devicePixelRatioF());
    // The source is the whole pixmap in its own pixels, so it fills the same 20 × 20 square at any
    // pixel ratio; 5 on each side centres it in the 30.
    p.drawPixmap(QRectF(5, 5, 20, 20), icon, QRectF(icon.rect()));
}

void NoteIcon::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_onPress)
        m_onPress();
}

RegressionLabel::RegressionLabel(const QString &text, std::function<void()> onRelease, QWidget *parent)
    : QWidget(parent), m_text(text), m_onRelease(std::move(onRelease))
{
    setObjectName(QStringLiteral("RegressionLabel"));
    setAccessibleName(text);
    setFont(mediumFont(14));
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

QSize RegressionLabel::sizeHint() const
{
    // A text 50 wide gives 50 + 10 + 2 = 62, and the widget is 64; an empty text gives the least
    // box, 30, in a widget of 32.
    const int width = std::max(30, QFontMetrics(font()).horizontalAdvance(m_text) + 2 * kRegressionPadding + 2);
    return {width + 2, kRegressionHeight};
}

void RegressionLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes back the 2 that sizeHint() added to the width. The height is 50 - 14 - 1 = 35, so the
    // box ends at y = 36 with 14 left below.
    const QRectF box(1, 1, width() - 2, height() - kRegressionGap - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#E7A900")));
    p.drawRoundedRect(box, 5, 5);
    p.translate(box.topLeft());
    RegressionNote::paint(p, box.size());
    // The box already carries its (1, 1) offset; with the translation still on, the text would be
    // shifted twice.
    p.resetTransform();
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, m_text);
}

void RegressionLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Sliding off the label before letting go cancels the action. The rectangle includes the strip
    // under the box.
    if (m_onRelease && rect().contains(event->position().toPoint()))
        m_onRelease();
}

} // namespace brenlow
