#pragma once

#include <QString>

class QWidget;

namespace brenlow {

// The Configuration dialog's rules that do not need the dialog itself.
class ConfigurationDialog {
public:
    // Opens the dialog over the page that holds the header bar.
    static void showFor(QWidget *header);

    // Volume slider: position from the working copy, and the copy from a position.
    static int volumePosition(bool speaker, const QString &speakerVolume);
    static void volumeFromPosition(int position, bool &speaker, QString &speakerVolume);
    // Brightness slider 1..3 ("11" from the device shows at 3).
    static int brightnessPosition(const QString &code);
    static QString brightnessFromPosition(int position);
    // Width of the "Restore_defaults" button for its translated text.
    static double restoreButtonWidth(const QString &text, const QString &languageCode);
};

} // namespace brenlow
