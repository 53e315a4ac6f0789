/*
 * Loads one JSON file per language into hashes and answers lookups from two of them: the language
 * in force, then English. While English is in force the first hash is empty, so every lookup goes
 * to the English one. The free translate function forwards to the registered instance.
 */
#include "Translations.h"

#include "core/MyApp.h"
#include "core/JsonRead.h"
#include "core/Registry.h"
#include "core/SafeFile.h"

#include <QDir>
#include <QLoggingCategory>

namespace brenlow {

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "brenlow.settings.translations")
} // namespace

Translations::Translations(QString i18nDir, QObject *parent)
    : QObject(parent), m_dir(std::move(i18nDir)), m_language(QString::fromLatin1(fallbackLanguage))
{
    m_english = loadFile(QDir(m_dir).filePath(m_language + QLatin1String(".json")));
    if (m_english.isEmpty())
        qCWarning(lcTranslations) << "no English texts in" << m_dir;
}

bool Translations::setLanguage(const QString &code)
{
    // The check comes before the code is joined into a path or stored.
    if (!MyApp::supportedLocales.contains(code))
        return false;
    m_language = code;
    if (code == QLatin1String(fallbackLanguage)) {
        m_texts.clear();
    } else {
        m_texts = loadFile(QDir(m_dir).filePath(code + QLatin1String(".json")));
        if (m_texts.isEmpty())
            qCInfo(lcTranslations) << "no texts for" << code << "- English is shown";
    }
    // Emitted last, so a slot that translates gets the new texts; it is also emitted when the code
    // is the one already in force.
    emit languageChanged(code);
    return true;
}

QString Translations::translate(const QString &key) const
{
    auto it = m_texts.constFind(key);
    if (it != m_texts.constEnd())
        return *it;
    it = m_english.constFind(key);
    const bool inEnglish = it != m_english.constEnd();
    // Reached only when m_texts has no such key. In English that is normal, so a key found there
    // is not reported as a miss.
    if (m_missObserver && (!inEnglish || m_language != QLatin1String(fallbackLanguage)))
        m_missObserver(key, inEnglish);
    return inEnglish ? *it : key;
}

QString Translations::keyOf(const QString &text) const
{
    if (text.isEmpty())
        return {};
    // QHash has no fixed order: when several keys share this text, which of them is returned is
    // not defined.
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        if (it.value() == text)
            return it.key();
    // An English text counts only for a key that the language lacks, since otherwise translate
    // would have shown the language's own text.
    for (auto it = m_english.cbegin(); it != m_english.cend(); ++it)
        if (it.value() == text && !m_texts.contains(it.key()))
            return it.key();
    return {};
}

bool Translations::hasText(const QString &key) const
{
    return m_language == QLatin1String(fallbackLanguage) ? m_english.contains(key) : m_texts.contains(key);
}

QSet<QString> Translations::textsInEveryLanguage(const QString &key) const
{
    // The result does not depend on the language in force, so a switch leaves this cache valid. An
    // empty set is kept too, which spares reading the files again for an unknown key.
    auto it = m_everyLanguage.constFind(key);
    if (it != m_everyLanguage.constEnd())
        return *it;
    QSet<QString> texts;
    for (const QString &code : MyApp::supportedLocales) {
        const QString text = code == QLatin1String(fallbackLanguage)
                                 ? m_english.value(key)
                                 : loadFile(QDir(m_dir).filePath(code + QLatin1String(".json"))).value(key);
        if (!text.isEmpty())
            texts.insert(text);
    }
    return *m_everyLanguage.insert(key, texts);
}

QHash<QString, QString> Translations::loadFile(const QString &path)
{
    QHash<QString, QString> texts;
    QString error;
    const auto bytes = SafeFile::read(path, SafeFile::kProjectFileBytes, &error);
    if (!bytes) {
        qCDebug(lcTranslations) << "no language file:" << error;
        return texts;
    }
    const auto json = JsonRead::parse(*bytes);
    if (json.is_discarded() || !json.is_object()) {
        qCWarning(lcTranslations) << path << "is not a JSON object";
        return texts;
    }
    for (const auto &[key, value] : json.items()) {
        if (!value.is_string())
            continue;
        const auto &text = value.get_ref<const std::string &>();
        // Storing an empty text would make translate return a blank instead of falling back to
        // English.
        if (text.empty())
            continue;
        texts.insert(QString::fromStdString(key), QString::fromStdString(text));
    }
    return texts;
}

QString translate(const QString &key)
{
    const Translations *translations = Registry::find<Translations>();
    return translations ? translations->translate(key) : key;
}

} // namespace brenlow
