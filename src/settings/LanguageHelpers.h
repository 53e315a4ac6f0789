#pragma once

#include <QString>
#include <Qt>

class QDate;
class QLocale;

namespace brenlow::Helpers {

// A display name or a code of the 22 languages → its code ("Deutsch" and "de"
// both give "de"); anything else gives "en".
QString getLanguageCodeByLanguage(const QString &language);
// A code of the 22 languages → its display name; anything else gives "English".
QString getLanguageByLanguageCode(const QString &code);
// True for one of the 22 codes or display names.
bool isSupportedLanguage(const QString &language);

// The text direction of LandingController's language: right-to-left only for
// "he" and "ar" (so left-to-right for "English", the value before the settings
// file is read).
Qt::LayoutDirection getTextDirection();
// A shown text (a notice, a message, a dialog's text) as a paragraph in the
// direction of the language in force, whatever its first letter
// (AppDirection::paragraph).
QString inTextDirection(const QString &text);
// The column alignment of dialog contents: the trailing edge for "he" and "ar",
// the leading edge otherwise.
Qt::Alignment getCrossAxisAlignment();

// The date in a QLocale date format ("dd MMM yyyy"), with the month's and the
// day's names in LandingController's language; the numbers keep the digits 0
// to 9, as every other number on screen. Empty for an invalid date.
QString formatDate(const QDate &date, const QString &format);

// The QLocale format of a date as a day, the month's short name and a year,
// as LandingController's language writes them: "d MMM yyyy" ("5 Mar 2024"),
// with the full stop of a day written as an ordinal where the language puts
// one there ("5. März 2024" in German, also Danish, Czech and Slovak).
// twoDigitDay: the day with a leading zero ("05").
QString dayMonthYearFormat(bool twoDigitDay);

// The locale of LandingController's language (English before the settings
// file is read): the names of months and units, the decimal comma where the
// language writes one.
QLocale localeInForce();
// A text a locale wrote, with the digits 0 to 9 in place of a script's own
// and, for Arabic's own decimal and thousands marks (U+066B, U+066C), a full
// stop and a comma: numbers read as every other number on screen does.
QString withLatinDigits(QString text);

// Switches the translations to the code (one of the 22); the registered
// Translations then announces the change, after which the root view takes the
// new locale and direction and the held unit labels are refreshed.
void changeLanguage(const QString &code);

} // namespace brenlow::Helpers
