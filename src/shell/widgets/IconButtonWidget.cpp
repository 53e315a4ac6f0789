/*
 * Builds a round or rounded tool button that paints itself and runs one callback on a click. Its
 * options stay as constructed except the tooltip, which is translated again when the language
 * changes; the header helpers only fill in such options. Painting lays down fill, outline, content
 * and focus ring in that order, reading the enabled and busy state through fillColor() and
 * drawOpacity(). An image wins over a glyph and a glyph over text, while a non-empty text gives
 * the rounded rectangle even when it is not the content drawn.
 */
#include "IconButtonWidget.h"

#include "settings/Translations.h"
#include "settings/files/AssetBundle.h"
#include "core/Registry.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace brenlow {

namespace {
const QColor kDisabledFill(0xBD, 0xBD, 0xBD);
}

IconButtonOptions headerIconOptions(const QString &path, const QString &tooltipKey, double scale)
{
    IconButtonOptions o;
    o.imgPath = path;
    o.iconWidth = 34;
    o.iconHeight = 34;
    o.iconScale = scale;
    if (!tooltipKey.isEmpty())
        o.tooltip = translate(tooltipKey);
    // The button follows a language change by this key.
    o.tooltipKey = tooltipKey;
    return o;
}

IconButtonOptions headerHomeOptions(const QString &tooltipKey)
{
    IconButtonOptions o = headerIconOptions(QStringLiteral("assets/svg/General/home.svg"), tooltipKey);
    o.tintSvg = true;
    return o;
}

IconButtonWidget::IconButtonWidget(QColor backgroundColor, QColor iconColor, std::function<void()> onPressed,
                                   double size, Options options, QWidget *parent)
    : QAbstractButton(parent), m_background(backgroundColor), m_iconColor(iconColor),
      m_onPressed(std::move(onPressed)), m_size(size), m_options(std::move(options))
{
    setFixedSize(int(size), int(size));
    setCursor(Qt::PointingHandCursor);
    // The parameter was moved from in the initialiser list, so only the member still tells whether
    // there is an action.
    setEnabled(bool(m_onPressed));
    // Runs once below and again at each language change. It overwrites the tooltip kept in the
    // options, which semanticsLabel() reads first, so a key replaces a tooltip given along with
    // it.
    auto label = [this] {
        if (!m_options.tooltipKey.isEmpty())
            m_options.tooltip = translate(m_options.tooltipKey);
        const QString text = semanticsLabel(m_options);
        setToolTip(text);
        setAccessibleName(text);
    };
    label();
    setToolTipDuration(-1);
    if (!m_options.tooltipKey.isEmpty())
        if (auto *translations = Registry::find<Translations>())
            connect(translations, &Translations::languageChanged, this, label);
    // The busy flag is read at each click, since a busy button stays enabled and still emits
    // clicked().
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed && !m_busy)
            m_onPressed();
    });
}

void IconButtonWidget::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    // The fill and the opacity depend on the flag and are worked out only while painting, hence
    // the repaint.
    update();
}

QString IconButtonWidget::semanticsLabel(const Options &options)
{
    if (const QString t = options.tooltip.trimmed(); !t.isEmpty())
        return t;
    if (const QString t = options.txt.trimmed(); !t.isEmpty())
        return t;
    // "assets/svg/General/home.svg" gives "home.svg", then "home".
    if (const QString p = options.imgPath.trimmed(); !p.isEmpty())
        return p.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    if (options.icon)
        return glyphDescription(*options.icon);
    return QStringLiteral("Button");
}

QColor IconButtonWidget::fillColor() const { return isEnabled() && !m_busy ? m_background : kDisabledFill; }

QSize IconButtonWidget::sizeHint() const { return QSize(int(m_size), int(m_size)); }

bool IconButtonWidget::drawsDirectionGlyph() const
{
    // Tests the contents in the order paintEvent() draws them, so the flag of a content that is
    // not drawn has no effect. The two orders must change together.
    if (!m_options.imgPath.isEmpty())
        return m_options.imgIsDirectionGlyph && m_options.imgPath.endsWith(QLatin1String(".svg"));
    if (m_options.icon)
        return *m_options.icon == Glyph::Back || *m_options.icon == Glyph::Chevron;
    return !m_options.txt.isEmpty() && m_options.txtIsDirectionGlyph;
}

void IconButtonWidget::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // A language switch turns the glyph at the next paint.
    if (event->type() == QEvent::LayoutDirectionChange && drawsDirectionGlyph())
        update();
}

void IconButtonWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawOpacity());
    const bool outlined = m_options.borderColor.alpha() > 0 && m_options.borderWidth > 0;
    // A stroke runs centred on its path, so the path lies half a border inside the widget: a
    // border of 2 moves it in by 1, and the outer edge of the stroke meets the widget's edge
    // instead of being cut off.
    const qreal half = m_options.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    QPainterPath shape;
    // cornerRadius() is negative below a size of 30: a size of 24 gives −6, held at 0 for square
    // corners, while a size of 50 gives 20.
    if (isRoundedRectangle())
        shape.addRoundedRect(box, std::max(0.0, cornerRadius()), std::max(0.0, cornerRadius()));
    else
        shape.addEllipse(box);
    p.fillPath(shape, isDown() ? fillColor().darker(110) : fillColor());
    if (outlined)
        p.strokePath(shape, QPen(m_options.borderColor, m_options.borderWidth));

    const QPointF centre = QRectF(rect()).center();
    const qreal dpr = devicePixelRatioF();
    if (!m_options.imgPath.isEmpty()) {
        if (m_options.imgPath.endsWith(QLatin1String(".svg"))) {
            const QSizeF s(m_options.iconWidth.value_or(60) * m_options.iconScale,
                           m_options.iconHeight.value_or(60) * m_options.iconScale);
            QPixmap pm = renderSvg(m_options.imgPath, s, m_options.tintSvg ? m_iconColor : QColor(), dpr);
            if (drawsDirectionGlyph())
                pm = turnedGlyphPixmap(pm, layoutDirection());
            // The target is in logical pixels and the source in the pixmap's own: at ratio 2 an
            // icon of 34 draws all 68 × 68 pixels into a 34 × 34 box.
            p.drawPixmap(QRectF(centre - QPointF(s.width() / 2, s.height() / 2), s), pm, pm.rect());
        } else {
            QImage image(AssetBundle::path(m_options.imgPath));
            if (!image.isNull()) {
                QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter tp(&tinted);
                // The image serves as a mask: its alpha stays and its colours give way to the icon
                // colour, whatever tintSvg says. It is then stretched over the whole button,
                // without regard to the icon size.
                tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tp.fillRect(tinted.rect(), m_iconColor);
                // Painting on the image must be finished before it is drawn from.
                tp.end();
                p.drawImage(QRectF(rect()), tinted);
            }
        }
    } else if (m_options.icon) {
        // A glyph is square: its side comes from iconWidth alone, and iconHeight plays no part.
        const qreal s = m_options.iconWidth.value_or(24) * m_options.iconScale;
        QPixmap pm = renderSvg(glyphAssetPath(*m_options.icon), QSizeF(s, s), m_iconColor, dpr);
        if (drawsDirectionGlyph())
            pm = turnedGlyphPixmap(pm, layoutDirection());
        p.drawPixmap(QRectF(centre - QPointF(s / 2, s / 2), QSizeF(s, s)), pm, pm.rect());
    } else if (!m_options.txt.isEmpty()) {
        QFont font = this->font();
        font.setPixelSize(int(m_options.textFontSize));
        const QRectF textBox = m_options.iconWidth
                                   ? QRectF(centre - QPointF(*m_options.iconWidth / 2, *m_options.iconWidth / 2),
                                            QSizeF(*m_options.iconWidth, *m_options.iconWidth))
                                   : QRectF(rect());
        const QRectF inner = textBox.adjusted(6, 0, -6, 0);
        // Scaled down to fit on one line.
        const qreal width = QFontMetricsF(font).horizontalAdvance(m_options.txt);
        // The size shrinks by the ratio of room to text: 18 px with 38 px of room for a text 76 px
        // wide gives 9. A box of 12 px or less has no room left after the margins and keeps the
        // full size; the lower bound of 1 is there because a pixel size must be positive.
        if (width > inner.width() && inner.width() > 0)
            font.setPixelSize(std::max(1, int(m_options.textFontSize * inner.width() / width)));
        p.setFont(font);
        p.setPen(Qt::black);
        QString text = m_options.txt;
        if (drawsDirectionGlyph()) {
            // The glyph is turned here; the text layout must not mirror it again.
            text = turnedGlyphText(text, layoutDirection());
            p.setLayoutDirection(Qt::LeftToRight);
        }
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    if (FocusRing::keyboardFocusOn(this)) {
        // Inside the outline, which stays as it is: an outline may say
        // something of its own (the chosen one of a few, the active tool).
        const qreal inset = outlined ? m_options.borderWidth : 0;
        // The radius shrinks with the inset so that the ring stays parallel to the outline: a size
        // of 50 with a border of 2 gives 20 − 2 = 18. The −1 asks for the ellipse.
        FocusRing::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                         isRoundedRectangle() ? std::max(0.0, cornerRadius() - inset) : -1);
    }
}

} // namespace brenlow
