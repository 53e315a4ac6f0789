#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace brenlow::Helpers {

// Reads back the booleans of the project files: true exactly when the
// lower-cased text is "true".
bool parseBool(const QString &text);

// "#rrggbb" in lower case; the alpha channel is not written.
QString getRGBFromColor(const QColor &colour);
// "#" + each channel as two lower-case hex digits (channels 0..255, not clamped).
QString intRgbToHex(int r, int g, int b);
// Position of a colour in an animation's colour table (lower-case texts), as
// lower-case hex padded to two digits; "-1" when the colour is not in the table.
QString rgbToHex(const QString &colour, const QStringList &colourTable);
// The light tint drawn behind a chart series of that colour (exact match).
QString getOpacityLineColorByColor(const QString &colour);

// Optional minus, then digits, or digits '.' digits, every digit run may be empty.
bool isNumericUsingRegularExpression(const QString &text);
// a × b rounded to 5 significant digits.
double correctMultiple(double a, double b);

// A list of ids as log text: "[30, 51]".
QString idsText(const QList<qint64> &ids);

} // namespace brenlow::Helpers
