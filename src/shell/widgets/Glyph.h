#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace brenlow {

// Our own icon glyphs (SVG assets under assets/svg/General), each with the text
// that describes it to assistive technology.
enum class Glyph { Close, Back, Chevron, DropDownArrow, Play, Stop, MoreVertical };

QString glyphAssetPath(Glyph glyph);
QString glyphDescription(Glyph glyph);
// The SVG asset drawn at size × size logical pixels, tinted with colour (an
// invalid colour keeps the file's own), at the device pixel ratio.
QPixmap renderSvg(const QString &assetPath, QSizeF size, const QColor &color = QColor(), qreal dpr = 1.0);

} // namespace brenlow
