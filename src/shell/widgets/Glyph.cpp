/*
 * Maps each glyph to its SVG asset and its descriptive text, draws SVG files into pixmaps, and
 * mirrors glyphs for right-to-left rows. A caller passes the path from glyphAssetPath() to
 * renderSvg(), then the pixmap to turnedGlyphPixmap() with the widget's direction. Only unturned
 * pixmaps enter QPixmapCache, the one state shared between calls, so both directions use the same
 * entry.
 */
#include "Glyph.h"

#include "settings/files/AssetBundle.h"

#include <QPainter>
#include <QPixmapCache>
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
    case Glyph::MoreVertical: return QStringLiteral("assets/svg/General/more_vert.svg");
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
    case Glyph::MoreVertical: return QStringLiteral("More");
    }
    return {};
}

QPixmap renderSvg(const QString &assetPath, QSizeF size, const QColor &color, qreal dpr)
{
    // Screens repaint their icons often (a recording repaints many times a
    // second): each file, size and colour is drawn once.
    const QString file = AssetBundle::path(assetPath);
    // The key holds everything that changes the pixels; a new drawing parameter must join it. The
    // colour keeps its alpha, and "-" stands for the file's own colours: 34 × 34 untinted at ratio
    // 2 ends in ":34x34:-:2".
    const QString key = QStringLiteral("svg:%1:%2x%3:%4:%5")
                            .arg(file)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("-"))
                            .arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pixmap = [&] {
        QSvgRenderer renderer(file);
        QPixmap pixmap((size * dpr).toSize());
        // 34 logical pixels at ratio 2 are 68 real ones; with the ratio set first, the painter
        // below works in logical units.
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        // A file that cannot be parsed leaves the pixmap transparent, and that blank is cached
        // like any other result.
        if (!renderer.isValid())
            return pixmap;
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        if (color.isValid()) {
            // SourceIn uses the alpha already drawn as a mask, so the colour fills the shape and
            // not the box around it.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(QPointF(0, 0), size), color);
        }
        return pixmap;
    }();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QString turnedGlyphText(const QString &text, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return text;
    QString turned = text;
    // A character without a mirror stays as it is, and the order is kept: "> 25" becomes "< 25".
    for (QChar &c : turned)
        c = c.mirroredChar();
    return turned;
}

QPixmap turnedGlyphPixmap(const QPixmap &pixmap, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft || pixmap.isNull())
        return pixmap;
    QPixmap turned = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
    turned.setDevicePixelRatio(pixmap.devicePixelRatio());
    return turned;
}

} // namespace brenlow
