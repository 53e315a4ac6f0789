#pragma once

#include <QString>

namespace brenlow {

// The device settings as the Configuration dialog edits them (codes are texts
// of binary digits, as LandingController holds them).
struct DeviceSettingsValues {
    bool temperatureUnitIsC = true;
    bool distanceIsCm = true;
    bool speaker = true;
    QString autoOff = QStringLiteral("10");
    QString autoDim = QStringLiteral("10");
    QString speakerVolume = QStringLiteral("001");
    QString displayBrightness = QStringLiteral("01");
    QString barDisplayRate = QStringLiteral("00");
};

// Settings byte 1: 0, auto dim (2), auto off (2), inches, Fahrenheit, speaker.
int deviceSettingsByte1(const DeviceSettingsValues &values);
// Settings byte 2: 0, bar display rate (2), brightness (2), volume (3).
int deviceSettingsByte2(const DeviceSettingsValues &values);

// The SET_DEVICE_SETTINGS command as hex text: "4714dd" + B1 + B2 + checksum,
// lower case.
QString deviceSettingsCommand(const DeviceSettingsValues &values);

} // namespace brenlow
