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
// a screen put texts of its own in their place. A file's kind ("Folder",
// "Drive") is asked under the context of the class that names it in this Qt,
// while most catalogues hold those words under the file dialog's context, where
// Qt asked for them before: where the catalogue lacks them, they are read there.
// Registered after the Translations, found through the Registry.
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
    // The file kinds' words that the catalogue holds under their earlier
    // context; asked after the catalogue itself.
    std::unique_ptr<QTranslator> m_earlierContexts;
    bool m_hasLanguage = true;
};

} // namespace brenlow
