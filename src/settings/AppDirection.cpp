#include "AppDirection.h"

namespace brenlow {

namespace {

QString languageCode(const QString &localeName)
{
    QString code = localeName.trimmed();
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'-' || c == u'_' || c == u'.' || c == u'@') {
            code.truncate(i);
            break;
        }
    }
    code = code.toLower();
    // Deprecated ISO 639 codes and their replacements.
    if (code == QLatin1String("iw"))
        return QStringLiteral("he");
    if (code == QLatin1String("in"))
        return QStringLiteral("id");
    if (code == QLatin1String("ji"))
        return QStringLiteral("yi");
    if (code == QLatin1String("jw"))
        return QStringLiteral("jv");
    if (code == QLatin1String("mo"))
        return QStringLiteral("ro");
    return code;
}

} // namespace

bool AppDirection::isRtlLocale(const QString &localeName)
{
    const QString code = languageCode(localeName);
    return code == QLatin1String("ar") || code == QLatin1String("he");
}

bool AppDirection::isRtlLocale(const QLocale &locale)
{
    return locale.language() == QLocale::Arabic || locale.language() == QLocale::Hebrew;
}

Qt::LayoutDirection AppDirection::fromLocale(const QString &localeName)
{
    return isRtlLocale(localeName) ? Qt::RightToLeft : Qt::LeftToRight;
}

Qt::LayoutDirection AppDirection::fromLocale(const QLocale &locale)
{
    return isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight;
}

QPointF AppDirection::offset(Qt::LayoutDirection direction, double dx, double dy)
{
    return QPointF(dx * rtlSign(direction), dy);
}

QPointF AppDirection::offsetForTextDirection(Qt::LayoutDirection direction, double dx)
{
    return QPointF(isRtl(direction) ? -dx : dx, 0);
}

QString AppDirection::paragraph(const QString &text, Qt::LayoutDirection direction)
{
    const bool rtl = isRtl(direction);
    // The direction the text would take on its own: its first strong letter's.
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d != QChar::DirL && d != QChar::DirR && d != QChar::DirAL)
            continue;
        if ((d == QChar::DirL) != rtl)
            return text;
        // The mark sets the label's direction (its alignment); the isolate
        // orders the words, as the layout does not take the paragraph's
        // direction from the mark alone.
        return rtl ? QString(kRightToLeftMark) + kRightToLeftIsolate + text + kPopDirectionalIsolate
                   : QString(kLeftToRightMark) + kLeftToRightIsolate + text + kPopDirectionalIsolate;
    }
    return text;
}

} // namespace brenlow
