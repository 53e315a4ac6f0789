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

// Direction glyphs (arrows, chevrons, comparison signs) point the way their
// row reads: right to left each shows its mirror image, so "sensor > 25" still
// reads greater-than from the right. Every screen turns them here, and only
// at drawing time, with the direction of the widget as it is drawn: a glyph
// made before a language switch reads right after it, and back again.
// A glyph text: each character replaced by its mirror character (">" by "<").
// Draw the result left to right, so that the text layout does not turn it again.
QString turnedGlyphText(const QString &text, Qt::LayoutDirection direction);
// A glyph picture: its mirror image.
QPixmap turnedGlyphPixmap(const QPixmap &pixmap, Qt::LayoutDirection direction);

} // namespace brenlow
