#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace brenlow {

class Translations;

// Qt's own texts (the file dialog's labels and buttons, the standard buttons,
// the edit menus of text fields) in the language of the Translations: Qt's
// catalogue "qtbase_<language>" from its translations folder, installed into
// the application and switched with the language. Qt ships no catalogue for
// some of the languages; those keep Qt's English texts, and hasLanguage() lets
// a screen put texts of its own in their place. Registered after the
// Translations, found through the Registry.
class ToolkitTranslations : public QObject {
    Q_OBJECT
public:
    // folder: where the catalogues are; empty for Qt's own translations folder.
    explicit ToolkitTranslations(Translations &translations, QString folder = QString(), QObject *parent = nullptr);
    ~ToolkitTranslations() override;

    // True when Qt's texts read in the language in force (English always).
    bool hasLanguage() const { return m_hasLanguage; }

private:
    void follow(const QString &code);

    QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
    bool m_hasLanguage = true;
};

} // namespace brenlow
