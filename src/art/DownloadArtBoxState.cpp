#include "DownloadArtBoxState.h"

#include "ArtController.h"

#include "core/Hex.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcDownloadArtBox, "brenlow.art.dialog")

namespace brenlow {

namespace {

void clearReceiveBuffer()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

} // namespace

DownloadArtBoxState::DownloadArtBoxState(QObject *parent) : QObject(parent)
{
    connect(&ArtController::to(), &ArtController::changed, this, &DownloadArtBoxState::onArtChanged);
    onArtChanged();
}

DownloadArtBoxState::~DownloadArtBoxState() { cancelWatchdog(); }

void DownloadArtBoxState::cancelWatchdog()
{
    if (m_watchdog == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_watchdog);
    m_watchdog = Scheduler::kNoTimer;
}

// Every change of the art state while the thumbnails are read restarts the
// watchdog with the slot then being read; when that slot is still the one being
// read 4 s later, no text of its answer came in that time, and no response
// timer is waiting for it (another reply ended that wait), its request is
// sent again. Its asks count with the resends and the broken copies: the
// last one gives the thumbnail up.
void DownloadArtBoxState::onArtChanged()
{
    cancelWatchdog();
    const ArtController &art = ArtController::to();
    if (!art.isDownloadMode())
        return;
    const QString remembered = art.currentDownloadIndex();
    m_watchdog = Registry::get<Scheduler>().every(kWatchdogMs, [remembered] {
        auto *art = Registry::find<ArtController>();
        if (!art || art->currentDownloadIndex() != remembered || DeviceController::to().thumbnailCommand.isEmpty())
            return;
        auto &device = DeviceController::to();
        // The response timer still waits for it: its own resends ask.
        if (device.requestQueue().awaits(device.thumbnailCommand) && device.responseTimer() != Scheduler::kNoTimer)
            return;
        // Its text still comes (a slow link): it is not asked for again.
        auto *parser = Registry::find<ResponseParser>();
        if (!parser || parser->msUntilQuiet(kWatchdogMs) > 0 || !parser->mayAskThumbnailAgain())
            return;
        // What came of it goes, and what may still come of it is not read.
        parser->dropUnfinishedReply();
        qCInfo(lcDownloadArtBox).noquote() << "thumbnail not arrived, asking again: " + device.thumbnailCommand;
        // Awaited now: asked again in its own wait's place; still waiting its
        // turn (behind a user's request): in turn, once.
        if (device.requestQueue().awaits(device.thumbnailCommand))
            Helpers::askAgain(device.thumbnailCommand);
        else
            Helpers::writeValue(device.thumbnailCommand);
    });
}

int DownloadArtBoxState::getClearAllBtnWidthSize(const QString &languageCode, const QString &clearAllText)
{
    if (languageCode == QLatin1String("pl"))
        return 248;
    if (languageCode == QLatin1String("fr"))
        return 190;
    int perCharacter = 17;
    if (languageCode == QLatin1String("he") || languageCode == QLatin1String("da"))
        perCharacter = 22;
    else if (languageCode == QLatin1String("cs"))
        perCharacter = 18;
    else if (languageCode == QLatin1String("ar"))
        perCharacter = 19;
    return int(clearAllText.size()) * perCharacter;
}

int DownloadArtBoxState::getClearAllBtnWidthSize() const
{
    return getClearAllBtnWidthSize(LandingController::to().language(), translate(QStringLiteral("Clear_all")));
}

QString DownloadArtBoxState::progressText() const
{
    return QString::number(ArtController::to().downloadFramesCount() + 1) + QLatin1Char(' ') +
           translate(QStringLiteral("from")) + QLatin1Char(' ') +
           QString::number(Helpers::getUsedAnimationMemoryLength());
}

void DownloadArtBoxState::selectThumbnail(int index)
{
    if (ArtController::to().isDownloadMode())
        return;
    m_selectedIndex = index;
    m_selectedSlot = Helpers::animationMemoryUsedIndexAtHexIgnoreZero(index + 1);
    qCInfo(lcDownloadArtBox).noquote() << "Selected index: " + QString::number(index + 1);
    qCInfo(lcDownloadArtBox).noquote() << "Selected No animation: " + m_selectedSlot;
    emit changed();
}

bool DownloadArtBoxState::isDownloadEnabled() const
{
    const ArtController &art = ArtController::to();
    // A selection whose slot the map no longer has ("-1") selects nothing.
    const bool selected = m_selectedIndex >= 0 && m_selectedSlot.size() == 2 && Hex::isHex(m_selectedSlot);
    return selected && !art.isDownloadMode() && !art.isOnDownloadingSingle();
}

bool DownloadArtBoxState::isClearAllEnabled() const
{
    const ArtController &art = ArtController::to();
    return !art.isDownloadMode() && !art.isOnDownloadingSingle() && !art.needTerminateDownload();
}

void DownloadArtBoxState::downloadAnimation()
{
    if (!isDownloadEnabled())
        return;
    clearReceiveBuffer();
    ArtController::to().setIsOnDownloadingSingle(true);
    const QString command = Command::frame(Command::READ_ANIMATION_FROM_VELMORA, m_selectedSlot);
    qCInfo(lcDownloadArtBox).noquote() << "READ_ANIMATION_FROM_VELMORA: " + command;
    Helpers::writeValue(command, kDownloadResponseTimerMs);
}

void DownloadArtBoxState::deleteAnimation()
{
    if (!isDownloadEnabled())
        return;
    ArtController::to().setIsOnRemoveDownload(true);
    // The thumbnail to remove is fixed now: the grid cannot be used while the
    // removal waits.
    const int index = m_selectedIndex;
    QPointer<DownloadArtBoxState> self(this);
    // The dialog's own wait: closing the dialog gives it up.
    ArtController::to().setDownloadDialogWait(MyApp::to().eventHandler.once([self, index](const EventArgs &) {
        if (auto *art = Registry::find<ArtController>()) {
            art->removeDownloadFrameByIndex(index);
            art->setIsOnRemoveDownload(false);
        }
        if (self) {
            self->m_selectedIndex = -1;
            self->m_selectedSlot.clear();
            emit self->changed();
        }
    }));
    clearReceiveBuffer();
    const QString command = Command::frame(Command::DELETE_ANIMATION, m_selectedSlot);
    qCInfo(lcDownloadArtBox).noquote() << "delete animation: " + command;
    Helpers::writeValue(command);
}

void DownloadArtBoxState::clearAll()
{
    if (!isClearAllEnabled())
        return;
    ArtController &art = ArtController::to();
    art.setIsOnRemoveDownload(true);
    clearReceiveBuffer();
    const QString command = Command::frame(Command::RESET_FACTORY_DEFAULTS);
    qCInfo(lcDownloadArtBox).noquote() << "RESET_FACTORY_DEFAULTS: " + command;
    Helpers::writeValue(command, Helpers::kDefaultResponseTimerMs, false, false);
    DeviceController::to().clearExperimentsInfo();
    art.resetDownloadFramesList();
    art.setIsOnRemoveDownload(false);
    art.setIsShowDownloadArtModal(false);
}

void DownloadArtBoxState::stop()
{
    ArtController &art = ArtController::to();
    if (!art.isDownloadMode())
        return;
    art.setNeedTerminateDownload(true);
    art.setIsDownloadMode(false);
}

void DownloadArtBoxState::close()
{
    ArtController &art = ArtController::to();
    // Hiding also removes the listeners of MyApp::to().eventHandler, among them the
    // completion of a delete still waiting for its map; the removal is then
    // given up rather than left showing its spinner until the next Clear all.
    // The thumbnails no longer match the map, so the next opening reads them.
    art.setIsShowDownloadArtModal(false);
    if (art.isOnRemoveDownload())
        art.setIsOnRemoveDownload(false);
    if (art.isDownloadMode()) {
        art.setNeedTerminateDownload(true);
        art.setIsDownloadMode(false);
        art.resetDownloadFramesList();
    }
    if (art.isOnDownloadingSingle() && art.downloadArtPercentage() != 100) {
        art.setIsOnDownloadingSingle(false);
        art.setNeedTerminateDownload(true);
    }
}

} // namespace brenlow
