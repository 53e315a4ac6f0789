/*
 * Wraps units, numbers and whole texts in Unicode directional isolates when the language runs
 * right to left, and returns them unchanged otherwise. The joining functions isolate the unit
 * first and then the whole text, so the isolates nest, and plain takes them all out again.
 */
#include "UnitText.h"

#include "LanguageHelpers.h"

#include <QRegularExpression>

namespace brenlow::UnitText {

QString shown(const QString &unit, Qt::LayoutDirection direction)
{
    if (unit.isEmpty() || direction != Qt::RightToLeft)
        return unit;
    return kFirstStrongIsolate + unit + kPopDirectionalIsolate;
}

QString shown(const QString &unit) { return shown(unit, Helpers::getTextDirection()); }

QString nameWithUnit(const QString &name, const QString &unit, Brackets brackets)
{
    const bool round = brackets == Brackets::Round;
    const Qt::LayoutDirection direction = Helpers::getTextDirection();
    const QString text = name + (round ? QStringLiteral(" (") : QStringLiteral(" [")) + shown(unit, direction)
                         + (round ? QLatin1Char(')') : QLatin1Char(']'));
    return inLanguageDirection(text, direction);
}

QString valueWithUnit(const QString &value, const QString &unit)
{
    // Read once and handed to both calls, so the unit's isolate and the one around the whole text
    // follow the same direction.
    const Qt::LayoutDirection direction = Helpers::getTextDirection();
    return inLanguageDirection(unit.isEmpty() ? value : value + QLatin1Char(' ') + shown(unit, direction), direction);
}

QString inLanguageDirection(const QString &text, Qt::LayoutDirection direction)
{
    if (text.isEmpty() || direction != Qt::RightToLeft)
        return text;
    // A minus that starts a number: not inside a word or after a digit.
    static const QRegularExpression negative(QStringLiteral("(?<![\\p{L}\\p{N}.,])([-\\x{2212}]\\d+(?:[.,]\\d+)*)"));
    QString isolated = text;
    // The sign, digits and decimal groups are wrapped as one piece, so "-4.29" stays whole. The
    // hyphen of "10-20" follows a digit and is left alone.
    isolated.replace(negative, kLeftToRightIsolate + QStringLiteral("\\1") + kPopDirectionalIsolate);
    return kRightToLeftIsolate + isolated + kPopDirectionalIsolate;
}

QString inLanguageDirection(const QString &text) { return inLanguageDirection(text, Helpers::getTextDirection()); }

QString plain(QString text)
{
    // Removes the characters wherever they stand, so nested isolates need no matching of pairs.
    text.remove(kLeftToRightIsolate);
    text.remove(kFirstStrongIsolate);
    text.remove(kRightToLeftIsolate);
    text.remove(kPopDirectionalIsolate);
    return text;
}

} // namespace brenlow::UnitText
