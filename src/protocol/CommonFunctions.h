#pragma once

#include "Rate.h"

#include <QList>
#include <QString>

namespace brenlow {

// Code tables shared by the recording set-up, the status reply and the download.
class CommonFunctions {
public:
    // The rate of a rate code ("00" manual to "08" 100 kHz); any other code gives
    // 0 s with an empty label.
    static Rate getRate(const QString &code);
    // 100 "01", 1000 "02", 10000 "03", anything else "00".
    static QString samplesNumToCode(qint64 samples);
    // The sample count of a samples code "00" to "03"; 0 for any other code.
    static qint64 samplesCodeToNum(const QString &code);
    // Model name of a device type code; "" for an unknown code.
    static QString versionCodeToString(const QString &code);
};

// Bit i of a hex sensor mask, least significant first, padded to at least `digits`.
QString maskBitsLeastFirst(const QString &hexMask, int digits = 32, bool *ok = nullptr);

} // namespace brenlow
