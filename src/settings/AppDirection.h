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

    // A paragraph that reads in `direction` whatever its first letter. A label
    // lays a text out in the direction of its first strong letter, so a Hebrew
    // question that starts with a Latin device name would read left to right,
    // its "?" met first from the right. A mark of the direction (U+200F or
    // U+200E, zero-width) put before such a text settles it; a text that
    // already starts in the direction, or holds no letter, comes back as is.
    static QString paragraph(const QString &text, Qt::LayoutDirection direction);
    static constexpr QChar kRightToLeftMark{0x200F};
    static constexpr QChar kLeftToRightMark{0x200E};
    static constexpr QChar kLeftToRightIsolate{0x2066};
    static constexpr QChar kRightToLeftIsolate{0x2067};
    static constexpr QChar kPopDirectionalIsolate{0x2069};
};

} // namespace brenlow
