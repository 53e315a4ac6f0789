#pragma once

#include <QString>

namespace brenlow {

// The home page's start step, run once after its first frame: read (on the
// first run create) the settings file, switch to its language, then connect
// the first MIDI output.
class LandingStart {
public:
    // Documents/Corbanel/Brenlow/SettingsData/settingsData.json; empty when the
    // documents folder is unknown.
    static QString settingsFilePath();
    // The file's exact text for a code.
    static QByteArray settingsFileText(const QString &code);
    // Replaces the settings file (atomically) with the text for a code, making
    // its folders when they are missing; false when it could not be written.
    static bool writeSettingsFile(const QString &code);
    // The language part of a locale name with deprecated codes replaced
    // ("iw_IL" → "he").
    static QString systemLanguage(const QString &localeName);

    // False when the step ends here (folders or file not made, file unreadable,
    // not JSON, "language" missing or not a text). A value that is not one of
    // the 22 codes is refused (it would become a folder name) and the step
    // goes on.
    static bool readSettingsData(const QString &systemLocaleName);
    // Asks the MIDI output for its list and opens the first; false when nothing
    // was opened.
    static bool connectMidi();
    // readSettingsData, then connectMidi when it went on.
    static void run(const QString &systemLocaleName);
};

} // namespace brenlow
