#include "ResponseTimer.h"

#include "AnimationMemoryHelpers.h"
#include "DeviceController.h"
#include "SendPath.h"

#include "core/Navigation.h"
#include "core/Registry.h"
#include "device/DeviceLink.h"
#include "device/hooks/ArtHooks.h"
#include "device/hooks/CodingHooks.h"
#include "device/hooks/ComposerHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/replies/ResponseParser.h"
#include "device/replies/Talvane.h"
#include "settings/Translations.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>
#include <QPointer>

#include <memory>

Q_LOGGING_CATEGORY(lcResend, "brenlow.device.resend")

namespace brenlow {

namespace {

void clearReceiveBuffer()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

// A request asked again: the reply to it that had begun to arrive goes, and
// whatever came behind that reply is read.
void dropUnfinishedReply()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->dropUnfinishedReply();
}

bool pythonMode()
{
    auto *coding = CodingHooks::find();
    return coding && coding->isPythonMode();
}

bool onCodingPage()
{
    auto *navigation = Registry::find<Navigation>();
    return navigation && navigation->currentRoute() == Route::kCoding;
}

void resend(DeviceController &device, QString &kept)
{
    const bool ble = device.connectionType() == ConnectionType::kBle;
    auto *art = ArtHooks::find();
    // Only the animation's own packet requests: a request of another kind that
    // waited its turn behind one is resent as itself.
    if (art && art->isOnDownloadingSingle() && ResponseTimer::isAnimationPacketRequest(kept)) {
        dropUnfinishedReply();
        kept = Command::frame(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA);
        qCInfo(lcResend).noquote() << "RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA: " + kept;
        Helpers::sendThroughTransport(kept);
    } else if (ResponseTimer::isThumbnailRequest(kept)) {
        dropUnfinishedReply();
        Helpers::writeValue(DeviceController::to().thumbnailCommand, Helpers::kThumbnailResponseTimerMs, false, false);
    } else if (kept.startsWith(QLatin1String("471471"), Qt::CaseInsensitive)) {
        dropUnfinishedReply();
        device.requestQueue().resent(Helpers::sendThroughTransport(kept));
    } else if (ResponseTimer::isDownloadPacketRequest(kept)) {
        dropUnfinishedReply();
        Helpers::sendThroughTransport(Command::frame(Command::DOWNLOADING_PREVIOUS_PACKET));
    } else if (kept.startsWith(QLatin1String("471435"), Qt::CaseInsensitive) || onCodingPage()) {
        Helpers::sendThroughTransport(kept, ble && DeviceController::to().lastCodingIsAscii);
    } else {
        Helpers::sendThroughTransport(kept, ble && pythonMode() && DeviceController::isNotHex(kept));
    }
}

// The wait for the answer to the last packet request: the download ends unless
// that answer came, or its text still comes (then the wait starts again from
// its last character).
void awaitLastPacket(const QPointer<DeviceController> &guard, const std::weak_ptr<const int> &token, int ms)
{
    Talvane::afterInDownload(ms, [guard, token] {
        if (!guard || token.expired() || !guard->needGetResponse() || guard->responseTimer() != Scheduler::kNoTimer)
            return;
        auto *parser = Registry::find<ResponseParser>();
        if (const int wait = parser ? parser->msUntilQuiet(ResponseTimer::kPacketPeriodMs) : 0; wait > 0) {
            awaitLastPacket(guard, token, wait);
            return;
        }
        guard->setNeedGetResponse(false);
        auto *dataLogging = DataLoggingHooks::find();
        if (!dataLogging || !dataLogging->isOnDownloading())
            return;
        qCWarning(lcResend) << "the device stopped answering; the download ends";
        Talvane::abandonDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
    });
}

void giveUp(DeviceController &device, const QString &kept)
{
    qCInfo(lcResend).noquote() << "no reply after" << ResponseTimer::kMaxResends << "resends of" << kept;
    // Record's start, or the status asked after it, that the device never answered.
    device.startBelief().unanswered(kept);
    if (ResponseTimer::isDownloadPacketRequest(kept)) {
        QPointer<DeviceController> guard(&device);
        // A link loss or a new connection in between ends this wait too; the
        // download's end cancels these steps of it.
        const std::weak_ptr<const int> token = device.requestQueue().waitToken();
        Talvane::afterInDownload(ResponseTimer::kLastPacketRequestDelayMs, [guard, token] {
            if (!guard || token.expired())
                return;
            const QString again = Command::frame(Command::DOWNLOADING_PREVIOUS_PACKET);
            if (guard->needGetResponse() || guard->requestQueue().pendingCount() > 0) {
                // Another request went out (or waits) since the give-up: the
                // packet is asked for in its turn, never in that request's place.
                Helpers::writeValue(again, ResponseTimer::kPacketPeriodMs);
                return;
            }
            dropUnfinishedReply();
            // The last request: any reply clears the wait and the download goes
            // on; none, and the download ends instead of waiting for good.
            guard->setNeedGetResponse(true);
            Helpers::sendThroughTransport(again);
            awaitLastPacket(guard, token, ResponseTimer::kPacketPeriodMs);
        });
    } else if (kept.startsWith(QLatin1String("471471"), Qt::CaseInsensitive)) {
        // An upload packet the device never answered: the upload ends instead
        // of waiting for a status that nothing asks for. Whether the link took
        // the packet tells what can be said of it.
        const bool wentOut = device.requestQueue().wentOut(kept);
        if (auto *art = ArtHooks::find())
            art->uploadUnanswered(wentOut);
        if (auto *composer = ComposerHooks::find())
            composer->uploadUnanswered(wentOut);
    } else if (ResponseTimer::isAnimationPacketRequest(kept)) {
        // An animation or the melody being read that the device stopped
        // sending: the download ends instead of showing its percentage for good.
        if (auto *art = ArtHooks::find())
            art->downloadUnanswered();
        if (auto *composer = ComposerHooks::find())
            composer->downloadUnanswered();
    } else if (pythonMode() && device.tryResponseCounterPython() < ResponseTimer::kPythonEnterAttempts) {
        clearReceiveBuffer();
        CodingHooks::to().sendEnter();
        device.setTryResponseCounterPython(device.tryResponseCounterPython() + 1);
    } else if (pythonMode()) {
        clearReceiveBuffer();
        CodingHooks::to().stopPythonMode();
        device.setTryResponseCounterPython(0);
    }
}

} // namespace

bool ResponseTimer::isDownloadPacketRequest(const QString &text)
{
    return text.startsWith(Command::prefix(Command::DOWNLOADING_NEXT_PACKET), Qt::CaseInsensitive) ||
           text.startsWith(Command::prefix(Command::DOWNLOADING_PREVIOUS_PACKET), Qt::CaseInsensitive);
}

bool ResponseTimer::isAnimationPacketRequest(const QString &text)
{
    return text.startsWith(Command::prefix(Command::READ_ANIMATION_FROM_VELMORA), Qt::CaseInsensitive) ||
           text.startsWith(Command::prefix(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA), Qt::CaseInsensitive) ||
           text.startsWith(Command::prefix(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA), Qt::CaseInsensitive);
}

bool ResponseTimer::isThumbnailRequest(const QString &text)
{
    return text.startsWith(Command::prefix(Command::READ_ANIMATION_THUMBNAILS), Qt::CaseInsensitive);
}

Scheduler::TimerId ResponseTimer::start(DeviceController &device, const QString &text, int periodMs)
{
    return arm(device, std::make_shared<QString>(text), periodMs, periodMs);
}

Scheduler::TimerId ResponseTimer::arm(DeviceController &device, std::shared_ptr<QString> kept, int periodMs,
                                      int firstMs)
{
    QPointer<DeviceController> guard(&device);
    auto &scheduler = Registry::get<Scheduler>();
    if (firstMs == periodMs)
        return scheduler.every(periodMs, [guard, kept, periodMs] { tick(guard, kept, periodMs); });
    // The first tick after a wait that started again, then a tick every period.
    return scheduler.after(firstMs, [guard, kept, periodMs] {
        if (!guard)
            return;
        guard->m_responseTimer = arm(*guard, kept, periodMs, periodMs);
        tick(guard, kept, periodMs);
    });
}

void ResponseTimer::tick(const QPointer<DeviceController> &guard, const std::shared_ptr<QString> &kept, int periodMs)
{
    if (!guard)
        return;
    DeviceController &d = *guard;
    if (!d.needGetResponse()) {
        d.setTryResponseCounter(0);
        d.stopResponseTimer();
        return;
    }
    // The answer is arriving: not asked again while its text keeps coming;
    // the wait starts again from its last character.
    auto *parser = Registry::find<ResponseParser>();
    auto *art = ArtHooks::find();
    const bool thumbnail = parser && art && art->isDownloadMode() && isThumbnailRequest(*kept);
    const int wait =
        !parser ? 0 : thumbnail ? parser->msUntilThumbnailMayBeAskedAgain(periodMs) : parser->msUntilQuiet(periodMs);
    if (wait > 0) {
        d.stopResponseTimer();
        d.m_responseTimer = arm(d, kept, periodMs, wait);
        return;
    }
    // A thumbnail being read: its resends count with every other way of
    // asking for it, and its last one gives it up (and ends this timer).
    if (thumbnail) {
        if (!parser->mayAskThumbnailAgain())
            return;
        d.setTryResponseCounter(d.tryResponseCounter() + 1);
        resend(d, *kept);
        return;
    }
    if (d.tryResponseCounter() < kMaxResends) {
        d.setTryResponseCounter(d.tryResponseCounter() + 1);
        resend(d, *kept);
        return;
    }
    d.setNeedGetResponse(false);
    d.setTryResponseCounter(0);
    d.stopResponseTimer();
    giveUp(d, *kept);
}

} // namespace brenlow
