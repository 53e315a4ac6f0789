#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace brenlow {

// The translated texts of the running application. A key is looked up in the
// language in force, then in English; a key that neither has a text for gives
// the key itself. Registered once at start-up and found through the Registry.
class Translations : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fallbackLanguage = "en";

    // i18nDir holds one "<code>.json" per language: a JSON object of key → text.
    // The English texts are loaded here and stay loaded as the fallback; the
    // language in force starts as English.
    explicit Translations(QString i18nDir, QObject *parent = nullptr);

    // Switches to one of the 22 supported language codes and loads its file;
    // anything else is refused (false) and changes nothing, so no text from
    // outside ever becomes part of a file path. A supported language whose file
    // is missing or unreadable shows the English texts.
    bool setLanguage(const QString &code);
    QString language() const { return m_language; }

    QString translate(const QString &key) const;
    // The key whose translation in the language in force is `text` (the
    // English text standing in counts); empty when no key gives it (a text
    // put together from parts, or one that no language has).
    QString keyOf(const QString &text) const;
    // Whether the language in force has its own text for the key (English
    // standing in does not count).
    bool hasText(const QString &key) const;

    // Told of every lookup that the language in force has no text for:
    // inEnglish when the English text stands in, else the key itself is shown.
    // Lets a screen check find texts a language lacks; none by default.
    using MissObserver = std::function<void(const QString &key, bool inEnglish)>;
    void setMissObserver(MissObserver observer) { m_missObserver = std::move(observer); }

    // The key's text in each of the supported languages that has one (English
    // included), read once per key and kept: for a word that a file saved in
    // another language carries.
    QSet<QString> textsInEveryLanguage(const QString &key) const;

    // Key → text of one language file; empty when the file is missing or is not
    // a JSON object. Values that are not texts, and empty texts, are left out.
    static QHash<QString, QString> loadFile(const QString &path);

signals:
    // After the texts of the new language are in place. What depends on the
    // language follows it from here: the root view's locale and direction, then
    // the unit labels that records keep.
    void languageChanged(const QString &code);

private:
    QString m_dir;
    QString m_language;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_english;
    MissObserver m_missObserver;
    mutable QHash<QString, QSet<QString>> m_everyLanguage;
};

// The translation of a key through the registered Translations; the key itself
// when none is registered.
QString translate(const QString &key);

} // namespace brenlow
