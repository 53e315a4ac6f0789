/*
 * Derives text direction, alignment, date formats and language codes from the controller's current
 * language. That language may still be the display name "English" instead of a code, so functions
 * that need a code pass it through getLanguageCodeByLanguage() first. Dates are written by the
 * locale of that code and then have their digits replaced by Latin ones.
 */
#include "LanguageHelpers.h"

#include "AppDirection.h"
#include "LandingController.h"
#include "LanguageTypes.h"
#include "Translations.h"

#include "core/MyApp.h"
#include "core/Registry.h"

#include <QDate>
#include <QLocale>

namespace brenlow::Helpers {

namespace {

QString languageInForce()
{
    const LandingController *landing = Registry::find<LandingController>();
    // With no controller registered, everything here behaves as for English.
    return landing ? landing->language() : QStringLiteral("English");
}

bool isRtlLanguage(const QString &language)
{
    return language == QLatin1String("he") || language == QLatin1String("ar");
}

} // namespace

QString getLanguageCodeByLanguage(const QString &language)
{
    // Codes and display names are matched by position, so supportedLocales and
    // LanguageTypes::getAll() must keep the same order and length. A code is returned unchanged.
    const QStringList &codes = MyApp::supportedLocales;
    if (codes.contains(language))
        return language;
    const qsizetype index = LanguageTypes::getAll().indexOf(language);
    return index >= 0 ? codes.at(index) : QStringLiteral("en");
}

QString getLanguageByLanguageCode(const QString &code)
{
    const qsizetype index = MyApp::supportedLocales.indexOf(code);
    return index >= 0 ? LanguageTypes::getAll().at(index) : QStringLiteral("English");
}

bool isSupportedLanguage(const QString &language)
{
    // Unlike the two lookups above, this has no English fallback, so it can tell an unknown
    // language from English.
    return MyApp::supportedLocales.contains(language) || LanguageTypes::getAll().contains(language);
}

Qt::LayoutDirection getTextDirection() { return AppDirection::fromLocale(languageInForce()); }

QString inTextDirection(const QString &text) { return AppDirection::paragraph(text, getTextDirection()); }

Qt::Alignment getCrossAxisAlignment()
{
    return isRtlLanguage(languageInForce()) ? Qt::AlignTrailing : Qt::AlignLeading;
}

QString formatDate(const QDate &date, const QString &format)
{
    // An invalid date gives an empty text.
    if (!date.isValid())
        return QString();
    return withLatinDigits(localeInForce().toString(date, format));
}

QString dayMonthYearFormat(bool twoDigitDay)
{
    static const QStringList ordinalDay = {QStringLiteral("de"), QStringLiteral("da"), QStringLiteral("cs"),
                                           QStringLiteral("sk")};
    const QString day = twoDigitDay ? QStringLiteral("dd") : QStringLiteral("d");
    // These languages write a full stop after the day: "de" with twoDigitDay gives "dd. MMM yyyy",
    // while "en" gives "dd MMM yyyy".
    const bool ordinal = ordinalDay.contains(getLanguageCodeByLanguage(languageInForce()));
    return day + (ordinal ? QStringLiteral(". MMM yyyy") : QStringLiteral(" MMM yyyy"));
}

QLocale localeInForce() { return QLocale(getLanguageCodeByLanguage(languageInForce())); }

QString withLatinDigits(QString text)
{
    // Some locales write their own digits (Arabic's U+0660 to U+0669).
    for (QChar &c : text) {
        // ASCII digits are left alone. For U+0663 digitValue() is 3, so it becomes "3"; the Arabic
        // decimal and thousands separators are handled by the branches below.
        if (const int digit = c.digitValue(); digit >= 0 && c.unicode() > 0x7f)
            c = QChar(u'0' + digit);
        else if (c == QChar(0x066B))
            c = QLatin1Char('.');
        else if (c == QChar(0x066C))
            c = QLatin1Char(',');
    }
    return text;
}

void changeLanguage(const QString &code)
{
    // Does nothing when no Translations object is registered.
    if (Translations *translations = Registry::find<Translations>())
        translations->setLanguage(code);
}

} // namespace brenlow::Helpers
