/*
 * Draws a round, clickable swatch or icon from one Options value, which the fill, ring, image and
 * accessible name all read. setOptions() replaces that value and repaints; the widget's size is
 * fixed separately by setSide(). A click hands the paint colour and action name held at that
 * moment to the callback given at construction.
 */
#include "ColorButton.h"

#include "settings/Translations.h"
#include "shell/widgets/Glyph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brenlow {

ColorButton::ColorButton(Options options, OnSelect onSelect, QWidget *parent)
    : QAbstractButton(parent), m_onSelect(std::move(onSelect))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setOptions(std::move(options));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onSelect)
            m_onSelect(m_options.paintColor, m_options.actionName);
    });
}

double ColorButton::side(double w, double h)
{
    // At 1920 × 1080 the width gives 182.4 and the height (896.4 − 230) / 6 − 5 = 106.1, so the
    // side is 86.1. At 1280 × 800 the height leaves only 47.3 and the floor of 50 applies.
    return std::max(50.0, std::min(0.095 * w, (0.83 * h - 230) / 6 - 5) - 20);
}

void ColorButton::setSide(double side)
{
    m_side = side;
    const int s = int(std::ceil(side));
    setFixedSize(s, s);
    update();
}

void ColorButton::setOptions(Options options)
{
    m_options = std::move(options);
    setToolTip(m_options.tooltip);
    setAccessibleName(accessibleLabel(m_options));
    update();
}

QString ColorButton::accessibleLabel(const Options &o)
{
    if (!o.tooltip.trimmed().isEmpty())
        return o.tooltip.trimmed();
    if (!o.actionName.trimmed().isEmpty())
        return o.actionName.trimmed();
    return translate(QStringLiteral("color"));
}

QColor ColorButton::fillColor() const
{
    if (!m_options.icon && m_options.paintColor)
        return QColor(m_options.paintColor->color);
    if (!m_options.iconBackgroundColor.isEmpty())
        return QColor(m_options.iconBackgroundColor);
    return QColor(Qt::black);
}

double ColorButton::ringWidth() const
{
    const bool activeColour = m_options.paintColor && m_options.paintColor->isActive;
    if (activeColour)
        return 4;
    if (m_options.actionActive || m_options.isPalette)
        return 2;
    return 0;
}

QSize ColorButton::sizeHint() const { return {int(std::ceil(m_side)), int(std::ceil(m_side))}; }

void ColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double ring = ringWidth();
    // The pen is centred on the outline, so half its width comes off each side: a ring of 4 moves
    // the circle in by 2 and is not cut at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    p.setBrush(fillColor());
    p.setPen(ring > 0 ? QPen(Qt::black, ring) : Qt::NoPen);
    p.drawEllipse(circle);
    if (!m_options.imgPath.isEmpty()) {
        const double s = m_side * m_options.iconScale;
        const QPixmap image = renderSvg(m_options.imgPath, QSizeF(s, s), m_options.imageTint, devicePixelRatioF());
        p.save();
        p.translate(rect().center() + QPointF(0.5, 0.5));
        // The value divides a half turn: 2 gives −90 degrees, a quarter turn anticlockwise. Zero
        // cannot divide and means no turn.
        if (m_options.iconRotate && *m_options.iconRotate != 0)
            p.rotate(-180.0 / *m_options.iconRotate);
        p.drawPixmap(QRectF(-s / 2, -s / 2, s, s), image, image.rect());
        p.restore();
    }
    if (FocusRing::keyboardFocusOn(this))
        FocusRing::paint(p, QRectF(rect()), -1);
}

} // namespace brenlow
