/*
 * Settles the language at start and then tries the MIDI output. The settings file decides the
 * language; the system locale matters only when that file does not exist yet and has to be
 * written. The file is read back even right after it was created, so both cases go through the
 * same decoding and check. Failures are logged and returned as false, and a failed settings step
 * also keeps MIDI from being opened.
 */
#include "LandingStart.h"

#include "coding/CodingController.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "core/SafeFile.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/MidiOutput.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace brenlow {

Q_LOGGING_CATEGORY(lcStart, "brenlow.start")

namespace {

std::optional<QString> settingsFolder()
{
    auto *locations = Registry::find<Locations>();
    const QString documents = locations ? locations->documents() : QString();
    // A relative path would resolve against the working directory, so it is treated like an
    // unknown folder.
    if (documents.isEmpty() || QDir::isRelativePath(documents))
        return std::nullopt;
    return QDir(documents).filePath(QStringLiteral("Corbanel/Brenlow/SettingsData"));
}

} // namespace

QString LandingStart::settingsFilePath()
{
    const auto folder = settingsFolder();
    return folder ? QDir(*folder).filePath(QStringLiteral("settingsData.json")) : QString();
}

QByteArray LandingStart::settingsFileText(const QString &code)
{
    // The code goes in unescaped, so it must hold no quote or backslash. readSettingsData() passes
    // only a supported code or "en".
    return "{\n  \"language\" : \"" + code.toUtf8() + "\"\n}";
}

bool LandingStart::writeSettingsFile(const QString &code)
{
    const QString path = settingsFilePath();
    if (path.isEmpty()) {
        qCWarning(lcStart) << "no documents folder";
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcStart) << "cannot make the folder of" << path;
        return false;
    }
    QString error;
    if (!SafeFile::write(path, settingsFileText(code), &error)) {
        qCWarning(lcStart) << "cannot write" << path << error;
        return false;
    }
    return true;
}

QString LandingStart::systemLanguage(const QString &localeName)
{
    // Cuts at the first "_" and then the first "-", so "pt_BR" and "pt-BR" both give "pt"; a name
    // with neither stays whole. "in_ID" gives "in", which the table turns into "id".
    QString language = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    static const QHash<QString, QString> deprecated = {{"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"},
                                                       {"mo", "ro"}};
    return deprecated.value(language, language);
}

bool LandingStart::readSettingsData(const QString &systemLocaleName)
{
    const QString language = systemLanguage(systemLocaleName);
    auto *locations = Registry::find<Locations>();
    const QString documents = locations ? locations->documents() : QString();
    const QString path = settingsFilePath();
    if (path.isEmpty()) {
        qCWarning(lcStart) << "no documents folder";
        return false;
    }
    try {
        // Each call returns the folder that the next one builds in, so the order must match the
        // path in settingsFolder().
        QString parent = CodingController::createFolderInAppDocDir(documents, QStringLiteral("Corbanel"));
        parent = CodingController::createFolderInAppDocDir(parent, QStringLiteral("Brenlow"));
        CodingController::createFolderInAppDocDir(parent, QStringLiteral("SettingsData"));
    } catch (const std::exception &error) {
        qCWarning(lcStart) << error.what();
        return false;
    }
    if (!QFile::exists(path)) {
        const QString code = MyApp::supportedLocales.contains(language) ? language : QStringLiteral("en");
        if (!writeSettingsFile(code))
            return false;
    }
    QString error;
    const auto text = SafeFile::read(path, SafeFile::kProjectFileBytes, &error);
    if (!text) {
        qCWarning(lcStart) << "cannot read" << error;
        return false;
    }
    const auto code = SettingsFile::language(*text);
    if (!code) {
        qCWarning(lcStart) << "settings file without a language" << path;
        return false;
    }
    // An unsupported code leaves the current language alone, and the result is still true, so
    // run() goes on to MIDI.
    if (MyApp::supportedLocales.contains(*code))
        LandingController::to().setLanguage(*code);
    else
        qCWarning(lcStart) << "unknown language in the settings file" << *code;
    return true;
}

bool LandingStart::connectMidi()
{
    MidiOutput &midi = LandingController::to().midiCommand();
    const auto outputs = midi.outputs();
    // An unavailable list and an empty one both stop here, so index 0 exists in the list when
    // open(0) is called.
    if (!outputs || outputs->isEmpty())
        return false;
    return midi.open(0);
}

void LandingStart::run(const QString &systemLocaleName)
{
    // The result of connectMidi() is dropped: having no MIDI output does not count as a failed
    // start.
    if (readSettingsData(systemLocaleName))
        connectMidi();
}

} // namespace brenlow
