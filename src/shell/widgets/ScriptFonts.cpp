/*
 * Finds installed fonts for the scripts that a family lacks and appends them to the application
 * font's family list. The lookup goes through a fixed table of scripts, each with its preferred
 * names in order.
 */
#include "ScriptFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace brenlow {

namespace {

struct Script {
    QFontDatabase::WritingSystem system;
    const char *preferred[3];
};

constexpr Script kScripts[] = {
    {QFontDatabase::Thai, {"Noto Sans Thai", "Noto Sans Thai UI", "Tahoma"}},
    {QFontDatabase::Arabic, {"Noto Sans Arabic", "Noto Naskh Arabic", "Segoe UI"}},
    {QFontDatabase::Hebrew, {"Noto Sans Hebrew", "Arial", "Segoe UI"}},
};

} // namespace

QStringList scriptFallbackFamilies(const QString &family)
{
    QStringList fallbacks;
    const QList<QFontDatabase::WritingSystem> own = QFontDatabase::writingSystems(family);
    for (const Script &script : kScripts) {
        if (own.contains(script.system))
            continue;
        const QStringList having = QFontDatabase::families(script.system);
        QString chosen;
        for (const char *name : script.preferred)
            if (having.contains(QString::fromLatin1(name))) {
                chosen = QString::fromLatin1(name);
                break;
            }
        // None of the preferred names is installed: the first family the database lists for the
        // script serves.
        if (chosen.isEmpty() && !having.isEmpty())
            chosen = having.first();
        // One font can serve two scripts, as Segoe UI may for Arabic and Hebrew; it is named once.
        if (!chosen.isEmpty() && !fallbacks.contains(chosen))
            fallbacks.append(chosen);
    }
    return fallbacks;
}

void installScriptFallbacks()
{
    QFont font = QGuiApplication::font();
    const QStringList families = font.families();
    // A list of several families is left as it stands, which also makes a second call do nothing.
    if (families.size() > 1)
        return;
    // QFontInfo gives the family really in use, which can differ from the one the font asks for.
    const QString family = QFontInfo(font).family();
    const QStringList fallbacks = scriptFallbackFamilies(family);
    if (fallbacks.isEmpty())
        return;
    font.setFamilies(QStringList{family} + fallbacks);
    QGuiApplication::setFont(font);
}

} // namespace brenlow
