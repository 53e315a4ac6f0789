#include "Glyph.h"

#include "settings/files/AssetBundle.h"

#include <QPainter>
#include <QSvgRenderer>

namespace brenlow {

QString glyphAssetPath(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Close: return QStringLiteral("assets/svg/General/close.svg");
    case Glyph::Back: return QStringLiteral("assets/svg/General/back.svg");
    case Glyph::Chevron: return QStringLiteral("assets/svg/General/chevron.svg");
    case Glyph::DropDownArrow: return QStringLiteral("assets/svg/General/dropdown.svg");
    case Glyph::Play: return QStringLiteral("assets/svg/General/play.svg");
    case Glyph::Stop: return QStringLiteral("assets/svg/General/stop.svg");
    case Glyph::MoreDots: return QStringLiteral("assets/svg/General/dots.svg");
    }
    return {};
}

QString glyphDescription(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Close: return QStringLiteral("Close");
    case Glyph::Back: return QStringLiteral("Back");
    case Glyph::Chevron: return QStringLiteral("Chevron right");
    case Glyph::DropDownArrow: return QStringLiteral("Arrow drop down");
    case Glyph::Play: return QStringLiteral("Play arrow");
    case Glyph::Stop: return QStringLiteral("Stop");
    case Glyph::MoreDots: return QStringLiteral("More");
    }
    return {};
}

QPixmap renderSvg(const QString &assetPath, QSizeF size, const QColor &color, qreal dpr)
{
    QSvgRenderer renderer(AssetBundle::path(assetPath));
    QPixmap pixmap((size * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    if (color.isValid()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), size), color);
    }
    return pixmap;
}

} // namespace brenlow
