#include "ToolkitTranslations.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace brenlow {

namespace {
Q_LOGGING_CATEGORY(lcToolkitTranslations, "brenlow.settings.toolkit-translations")
} // namespace

ToolkitTranslations::ToolkitTranslations(Translations &translations, QString folder, QObject *parent)
    : QObject(parent),
      m_folder(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(folder))
{
    connect(&translations, &Translations::languageChanged, this, &ToolkitTranslations::follow);
    follow(translations.language());
}

// The translator removes itself from the application as it goes.
ToolkitTranslations::~ToolkitTranslations() = default;

void ToolkitTranslations::follow(const QString &code)
{
    // Qt's texts are written in English: nothing to load for it.
    m_translator.reset();
    m_hasLanguage = code == QLatin1String(Translations::fallbackLanguage);
    if (m_hasLanguage)
        return;
    auto translator = std::make_unique<QTranslator>();
    // The locale's names of the language ("pt" tries "qtbase_pt_BR", then
    // "qtbase_pt"); a catalogue without the language's part in its name (the
    // last try of the lookup) is not one for this language.
    const bool loaded = translator->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"), m_folder) &&
                        !translator->isEmpty() &&
                        QFileInfo(translator->filePath()).baseName().startsWith(QLatin1String("qtbase_"));
    if (!loaded) {
        qCInfo(lcToolkitTranslations) << "no Qt texts for" << code << "in" << m_folder;
        return;
    }
    m_hasLanguage = true;
    m_translator = std::move(translator);
    if (!QCoreApplication::instance())
        return;
    // A right-to-left catalogue would turn the whole application right to left
    // while its direction is left to Qt; the screens set their own direction
    // from the language, so the application's stays as it is.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(QGuiApplication::layoutDirection());
    QCoreApplication::installTranslator(m_translator.get());
}

} // namespace brenlow
