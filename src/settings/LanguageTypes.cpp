/*
 * Builds the list of language names afresh for every call; the sorted list is made from such a
 * copy, so sorting leaves the positions in getAll untouched.
 */
#include "LanguageTypes.h"

#include <algorithm>

namespace brenlow {

QStringList LanguageTypes::getAll()
{
    // Position is the only link between a name and its code: a name inserted here without its code
    // at the same place in MyApp::supportedLocales shifts the pairs after it.
    return {
        QStringLiteral("English"),    QStringLiteral("Українська"), QStringLiteral("Deutsch"),
        QStringLiteral("Español"),    QStringLiteral("Português"),  QStringLiteral("Русский"),
        QStringLiteral("Polski"),     QStringLiteral("Български"),  QStringLiteral("Français"),
        QStringLiteral("Slovenčina"), QStringLiteral("Italiano"),   QStringLiteral("עברית"),
        QStringLiteral("Română"),     QStringLiteral("Čeština"),    QStringLiteral("Ελληνικά"),
        QStringLiteral("Tiếng Việt"), QStringLiteral("العربية"),    QStringLiteral("Dansk"),
        QStringLiteral("Svenska"),    QStringLiteral("Lietuvių"),   QStringLiteral("Latviešu"),
        QStringLiteral("ไทย"),
    };
}

QStringList LanguageTypes::getAllSorted()
{
    QStringList names = getAll();
    // QString's operator< compares UTF-16 code units.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace brenlow
