/*
 * Turns device replies into notes, hook calls and wake-ups. Most handlers look up the control or
 * art hooks on each call and skip that part when none are registered, so a reply may arrive while
 * no such mode exists. A start or stop also sends a status request back to the device.
 */
#include "Velmora.h"

#include "protocol/SenderParser.h"

#include "core/MyApp.h"
#include "device/SendPath.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/hooks/ArtHooks.h"
#include "device/hooks/ControlHooks.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVelmora, "brenlow.protocol.velmora")

namespace brenlow {

namespace {
void showControlNote(const QString &title, const QString &text)
{
    if (auto *control = ControlHooks::find())
        control->showMsg(title, text);
}

// The device changed its main mode; only its status tells the screens (Play and
// Stop, the stop-first notices), so it is asked for at once.
void askStatus()
{
    Helpers::writeValue(Command::frame(Command::GET_STATUS));
}
} // namespace

void Velmora::start()
{
    showControlNote(QStringLiteral("Note"), QStringLiteral("Started"));
    askStatus();
}

void Velmora::stop()
{
    showControlNote(QStringLiteral("Note"), QStringLiteral("Stopped"));
    askStatus();
}

void Velmora::timer(const QString &payload)
{
    auto *control = ControlHooks::find();
    // A difference in letter case alone still counts as a match. With no control hooks the else
    // branch runs, but showControlNote then has nobody to show the error to.
    if (control && payload.compare(control->timeEcho(), Qt::CaseInsensitive) == 0)
        showControlNote(QStringLiteral("Note"), QStringLiteral("Time saved"));
    else
        showControlNote(QStringLiteral("Error"), QStringLiteral("Problem to saved Time"));
}

void Velmora::setSensorCondition(const QString &payload)
{
    if (auto *control = ControlHooks::find())
        control->takeConditionsEcho(payload);
    // Raised whether or not control hooks took the echo, and only after they did, so whoever is
    // woken finds the echo already processed.
    MyApp::to().eventHandler.raise();
}

void Velmora::setOutputs(const QString &payload)
{
    if (auto *control = ControlHooks::find())
        control->takeOutputsEcho(payload);
    // A separate event from the one for conditions, so an outputs echo does not wake a wait for a
    // conditions echo.
    MyApp::to().eventHandler2.raise();
}

void Velmora::infoAnimationsMemory(const QString &payload)
{
    qCInfo(lcVelmora).noquote() << "infoAnimationsMemory msg: " + payload;
    DeviceController::to().setInfoAnimationsMemory(payload);
}

void Velmora::readAnimationFromMemory(const QString &payload)
{
    if (auto *art = ArtHooks::find())
        art->takeDownloadPacket(payload);
}

void Velmora::readAnimationThumbnailsFromMemory(const QStringList &packets)
{
    if (auto *art = ArtHooks::find())
        art->takeThumbnail(packets);
}

} // namespace brenlow
