// Playback of the finish frames in a loop on a periodic timer, with the
// composer's melody played alongside when it holds tones.

#include "ArtController.h"

#include "composer/ComposerController.h"
#include "core/Registry.h"
#include "core/Scheduler.h"

#include <QPointer>

#include <cmath>

namespace brenlow {

namespace {

ComposerController *composerWithTones()
{
    auto *composer = Registry::find<ComposerController>();
    return composer && !composer->tonsList().isEmpty() ? composer : nullptr;
}

} // namespace

int ArtController::timerPeriodMs(double fps)
{
    // The screen and the readers keep the speed within 1 to 25; a speed that is
    // not a positive number plays as the slowest one, and a period never drops
    // to 0 (a timer that would fire without pause).
    if (!(fps > 0) || !std::isfinite(fps))
        fps = 1;
    const double nominal = std::trunc(1000.0 / fps);
    return std::max(1, int(nominal) - 6);
}

void ArtController::setTimerInAction(bool on)
{
    m_timerInAction = on;
    emit changed();
}

void ArtController::setRunLayerNumActive(int n)
{
    m_runLayerNumActive = n == m_runLayerNumActive ? 0 : n;
    emit changed();
}

void ArtController::playbackTick()
{
    if (m_frameIndexFocus + 1 > m_framesListFinish.size() - 1)
        setFrameIndexFocus(0);
    else
        setFrameIndexFocus(m_frameIndexFocus + 1);
}

void ArtController::startPlaybackTimer()
{
    Scheduler &scheduler = Registry::get<Scheduler>();
    // One playback timer at a time.
    if (m_timer != Scheduler::kNoTimer)
        scheduler.cancel(m_timer);
    QPointer<ArtController> self(this);
    m_timer = scheduler.every(timerPeriodMs(m_timerTime), [self] {
        if (self)
            self->playbackTick();
    });
    m_timerEverStarted = true;
}

void ArtController::startTimer()
{
    m_frameIndexBeforeRun = m_frameIndexFocus;
    m_runFrameItemsWidth = 0;
    setFrameIndexFocus(0);
    setTimerInAction(true);
    setRunLayerNumActive(0);
    if (ComposerController *composer = composerWithTones()) {
        m_volumeBeforeRun = composer->volume();
        composer->setVolume(m_volumeBeforeRun);
        composer->startTimer();
    }
    startPlaybackTimer();
}

void ArtController::stopTimer()
{
    if (ComposerController *composer = composerWithTones()) {
        composer->stopTimer();
        composer->setVolume(m_volumeBeforeRun);
    }
    if (m_timerEverStarted) {
        Registry::get<Scheduler>().cancel(m_timer);
        m_timer = Scheduler::kNoTimer;
        setTimerInAction(false);
        setRunLayerNumActive(-1);
    }
    // Clear or Undo during playback can leave fewer frames: the last one then.
    const int last = std::max(0, int(selectedFramesList().size()) - 1);
    setFrameIndexFocus(std::min(m_frameIndexBeforeRun, last));
}

void ArtController::setTimerTime(double fps)
{
    m_timerTime = fps;
    if (m_timerInAction)
        startPlaybackTimer();
    update({QStringLiteral("timerSlider")});
}

} // namespace brenlow
