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
// Qt names a file's kind under this context; the catalogues of most
// languages still hold the words under the file dialog's, where Qt asked for
// them before (German has both).
constexpr const char *kFileKinds = "QAbstractFileIconProvider";
constexpr const char *kEarlierFileKinds = "QFileDialog";

// Answers the file kinds' words from the catalogue's earlier context. Qt asks
// it from the thread that reads a folder's files too: it only reads the
// catalogue, which nothing changes while both are installed.
class EarlierContexts final : public QTranslator {
public:
    explicit EarlierContexts(const QTranslator &catalogue) : m_catalogue(catalogue) {}

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, kFileKinds) != 0)
            return QString();
        return m_catalogue.translate(kEarlierFileKinds, sourceText, disambiguation, n);
    }

private:
    const QTranslator &m_catalogue;
};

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
    m_earlierContexts.reset();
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
    m_earlierContexts = std::make_unique<EarlierContexts>(*m_translator);
    if (!QCoreApplication::instance())
        return;
    // A right-to-left catalogue would turn the whole application right to left
    // while its direction is left to Qt; the screens set their own direction
    // from the language, so the application's stays as it is.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(QGuiApplication::layoutDirection());
    // The one installed last is asked first: the catalogue, then the earlier
    // context.
    QCoreApplication::installTranslator(m_earlierContexts.get());
    QCoreApplication::installTranslator(m_translator.get());
}

} // namespace brenlow
