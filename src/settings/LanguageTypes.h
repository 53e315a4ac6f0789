#pragma once

#include <QStringList>

namespace brenlow {

// The display names of the 22 languages, paired by position with the codes of
// MyApp::supportedLocales.
class LanguageTypes {
public:
    // The names in the order of MyApp::supportedLocales.
    static QStringList getAll();
    // The names sorted by UTF-16 code units (plain string comparison), so the
    // Latin names come first and "Čeština" follows "Tiếng Việt".
    static QStringList getAllSorted();
};

} // namespace brenlow
