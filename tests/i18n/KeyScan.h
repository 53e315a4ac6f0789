#pragma once

// What the language files are checked against: the translation keys that the
// application's sources look up, by subsystem.
//
// The sources are scanned, not run: every string literal of a subsystem's files
// counts as a use of the key of that name (a literal with blanks counts for its
// underscored form too, as some screens build a key from an English label), and
// a literal handed straight to translate() is a key that must exist. Keys that
// reach translate() through a table or a variable are found as literals of the
// same files once they are in en.json; the screen check (LanguagePagesTest) runs
// the real pages in every language and fails on any lookup that no file
// answers, which keeps this scan honest.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace brenlow::test {

struct SubsystemSources {
    QString name;
    QStringList paths; // folders or files under the source tree
};

// Every subsystem whose sources look texts up. A file belongs to the subsystem
// with the longest path that holds it.
const QList<SubsystemSources> &subsystemSources();

// The subsystems whose keys the language files must cover.
const QStringList &checkedSubsystems();

struct ScannedKeys {
    QSet<QString> literals; // every literal, and its underscored form
    QSet<QString> direct;   // literals given straight to translate()
};

// Scans the source tree's files of each subsystem; subsystem name → its keys.
QHash<QString, ScannedKeys> scanSources(const QString &sourceDir);

// The string literals of C++ source text, in order (comments skipped, escapes
// resolved, raw strings whole), and those given straight to translate().
ScannedKeys scanText(const QString &text);

// The language file of one code: key → text, in file order; an empty list when
// the file is missing or not a JSON object of texts (ok set false).
QList<std::pair<QString, QString>> readLanguageFile(const QString &path, bool *ok = nullptr);

// The placeholders of a text ("%1", "%2" …), sorted.
QStringList placeholders(const QString &text);

} // namespace brenlow::test
