/*
 * Converts small values to and from text: booleans, colours, decimal numbers and id lists. The
 * functions share no state, and failure shows only as a fallback result, such as "-1" or a default
 * tint.
 */
#include "Helpers.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brenlow::Helpers {

bool parseBool(const QString &text) { return text.toLower() == QLatin1String("true"); }

QString getRGBFromColor(const QColor &colour)
{
    // Rounds to the nearest step instead of cutting off, so a fraction stored slightly below
    // 51/255 still gives 51.
    auto channel = [](float fraction) { return int(std::lround(fraction * 255.0f)) & 0xff; };
    const QColor rgb = colour.toRgb();
    return intRgbToHex(channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()));
}

QString intRgbToHex(int r, int g, int b)
{
    // Padding keeps single-digit channels two wide: 10 becomes "a", then "0a".
    auto two = [](int v) { return QString::number(v, 16).rightJustified(2, QLatin1Char('0')); };
    return QLatin1Char('#') + two(r) + two(g) + two(b);
}

QString rgbToHex(const QString &colour, const QStringList &colourTable)
{
    // Only the searched colour is lower-cased, so table entries must already be lower case. With
    // duplicates the first position counts.
    const qsizetype index = colourTable.indexOf(colour.toLower());
    if (index < 0)
        return QStringLiteral("-1");
    return QString::number(index, 16).rightJustified(2, QLatin1Char('0'));
}

QString getOpacityLineColorByColor(const QString &colour)
{
    static const std::pair<const char *, const char *> tints[] = {
        {"#FD9A9E", "#f6d8d9"}, {"#D679B3", "#ebcfe0"}, {"#E7A900", "#f0ddaa"},
        {"#565380", "#c4c3d0"}, {"#0a6d4e", "#adcbc1"}, {"#569FA8", "#c4dadd"},
    };
    for (const auto &[series, tint] : tints)
        if (colour == QLatin1String(series))
            return QString::fromLatin1(tint);
    return QStringLiteral("#a3a3a3");
}

bool isNumericUsingRegularExpression(const QString &text)
{
    // Anchored at the very end: a trailing line break does not match.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("-?(([0-9]*)|(([0-9]*)\\.([0-9]*)))")));
    return pattern.match(text).hasMatch();
}

double correctMultiple(double a, double b)
{
    // Going through text drops binary noise: 0.1 × 3 gives 0.30000000000000004, printed as "0.3"
    // and read back as 0.3.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5g", a * b);
    return std::strtod(buf, nullptr);
}

QString idsText(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace brenlow::Helpers
