#pragma once

// The device simulator's control socket (BRENLOW_DEVSIM_CONTROL), for what a
// user does with the device itself rather than in the application: experiments
// recorded on it away from the computer, a fresh board plugged in, a device
// that is slow to answer.

#include "TourInput.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QString>

#include <cstdio>
#include <optional>

namespace brenlow::tour {

// Sends one control command and returns the simulator's answer ("ok ...");
// nothing, failing the step, when there is no simulator, it does not answer
// or it answers with an error.
inline std::optional<QString> askSimulator(const QByteArray &line)
{
    const QString path = qEnvironmentVariable("BRENLOW_DEVSIM_CONTROL");
    QLocalSocket control;
    control.connectToServer(path);
    if (path.isEmpty() || !control.waitForConnected(kWaitMs)) {
        failStep(QStringLiteral("no control socket of the simulator (BRENLOW_DEVSIM_CONTROL)"));
        return std::nullopt;
    }
    control.write(line + '\n');
    control.waitForBytesWritten(kWaitMs);
    while (!control.canReadLine())
        if (!control.waitForReadyRead(kWaitMs)) {
            failStep(QStringLiteral("the simulator did not answer \"%1\"").arg(QString::fromLatin1(line)));
            return std::nullopt;
        }
    const QString answer = QString::fromUtf8(control.readLine()).trimmed();
    if (!answer.startsWith(QLatin1String("ok"))) {
        failStep(QStringLiteral("the simulator refused \"%1\": %2").arg(QString::fromLatin1(line), answer));
        return std::nullopt;
    }
    return answer;
}

} // namespace brenlow::tour
