#pragma once

#include <QLocale>
#include <QPointF>
#include <QString>

namespace brenlow {

// Right-to-left rules for Hebrew and Arabic. Screens pass the layout direction
// in force where they draw (a widget's layoutDirection()).
class AppDirection {
public:
    // The language part of a locale name ("he", "ar_EG", "AR", "iw-IL"), with the
    // deprecated ISO 639 codes replaced by their current ones ("iw" is "he"),
    // lower-cased, is "ar" or "he".
    static bool isRtlLocale(const QString &localeName);
    static bool isRtlLocale(const QLocale &locale);
    static Qt::LayoutDirection fromLocale(const QString &localeName);
    static Qt::LayoutDirection fromLocale(const QLocale &locale);

    static bool isRtl(Qt::LayoutDirection direction) { return direction == Qt::RightToLeft; }
    // The direction of a bar laid out left to right whatever the language.
    static Qt::LayoutDirection physicalLtr() { return Qt::LeftToRight; }
    static int rtlSign(Qt::LayoutDirection direction) { return isRtl(direction) ? -1 : 1; }
    // A horizontal nudge mirrored under right-to-left: (dx × rtlSign, dy).
    static QPointF offset(Qt::LayoutDirection direction, double dx, double dy);
    // (−dx, 0) under right-to-left, (dx, 0) otherwise.
    static QPointF offsetForTextDirection(Qt::LayoutDirection direction, double dx);
};

} // namespace brenlow
