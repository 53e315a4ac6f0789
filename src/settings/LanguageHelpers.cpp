#include "LanguageHelpers.h"

#include "AppDirection.h"
#include "LandingController.h"
#include "LanguageTypes.h"
#include "Translations.h"

#include "core/MyApp.h"
#include "core/Registry.h"

namespace brenlow::Helpers {

namespace {

QString languageInForce()
{
    const LandingController *landing = Registry::find<LandingController>();
    return landing ? landing->language() : QStringLiteral("English");
}

bool isRtlLanguage(const QString &language)
{
    return language == QLatin1String("he") || language == QLatin1String("ar");
}

} // namespace

QString getLanguageCodeByLanguage(const QString &language)
{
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
    return MyApp::supportedLocales.contains(language) || LanguageTypes::getAll().contains(language);
}

Qt::LayoutDirection getTextDirection() { return AppDirection::fromLocale(languageInForce()); }

Qt::Alignment getCrossAxisAlignment()
{
    return isRtlLanguage(languageInForce()) ? Qt::AlignTrailing : Qt::AlignLeading;
}

void changeLanguage(const QString &code)
{
    if (Translations *translations = Registry::find<Translations>())
        translations->setLanguage(code);
}

} // namespace brenlow::Helpers
