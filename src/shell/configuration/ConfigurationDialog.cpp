#include "ConfigurationDialog.h"

#include <algorithm>

namespace brenlow {

void ConfigurationDialog::showFor(QWidget *) {}

int ConfigurationDialog::volumePosition(bool speaker, const QString &speakerVolume)
{
    return speaker ? speakerVolume.toInt(nullptr, 2) + 1 : 0;
}

void ConfigurationDialog::volumeFromPosition(int position, bool &speaker, QString &speakerVolume)
{
    position = std::clamp(position, 0, 8);
    speaker = position > 0;
    speakerVolume = QStringLiteral("%1").arg(std::max(0, position - 1), 3, 2, QLatin1Char('0'));
}

int ConfigurationDialog::brightnessPosition(const QString &code) { return std::clamp(code.toInt(nullptr, 2) + 1, 1, 3); }

QString ConfigurationDialog::brightnessFromPosition(int position)
{
    return QStringLiteral("%1").arg(std::clamp(position, 1, 3) - 1, 2, 2, QLatin1Char('0'));
}

double ConfigurationDialog::restoreButtonWidth(const QString &text, const QString &code)
{
    double perChar = 12;
    if (code == QLatin1String("sk") || code == QLatin1String("ro") || code == QLatin1String("da"))
        perChar = 10.5;
    else if (code == QLatin1String("el"))
        perChar = 17;
    return text.size() * perChar;
}

} // namespace brenlow
