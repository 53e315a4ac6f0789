// Playing the melody in a loop, with the playhead that the note grid follows.
#include "ComposerController.h"
#include "ComposerNotes.h"
#include "MelodyOutput.h"

#include "core/Registry.h"
#include "core/Scheduler.h"

#include <QPointer>

namespace brenlow {

namespace {

// The velocity of a volume, truncated; the small bias keeps a volume such as
// 0.7 (stored as 0.69999…) at 70.
int velocityOf(double volume) { return int(volume * 100 + 1e-9); }

int itemMs(int length) { return int(length / 16.0 * 1000); }

} // namespace

class ComposerController::NotePause {
public:
    NotePause(ComposerController &composer, int ms) : m_composer(composer), m_ms(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QPointer<ComposerController> guard(&m_composer);
        const Scheduler::TimerId timer = Registry::get<Scheduler>().after(m_ms, [guard, handle] {
            if (!guard)
                return;
            std::erase_if(guard->m_notePauses, [handle](const auto &pause) { return pause.second == handle; });
            handle.resume();
        });
        m_composer.m_notePauses.emplace_back(timer, handle);
    }
    void await_resume() const noexcept {}

private:
    ComposerController &m_composer;
    int m_ms;
};

void ComposerController::endPausedLoops()
{
    // No loop is the latest any more: each one resumed ends at once.
    ++m_playRun;
    auto *scheduler = Registry::find<Scheduler>();
    for (const auto &[timer, handle] : std::exchange(m_notePauses, {})) {
        if (scheduler)
            scheduler->cancel(timer);
        handle.resume();
    }
}

void ComposerController::setTimerInAction(bool on)
{
    m_timerInAction = on;
    emit changed();
}

void ComposerController::setTimerIndexFocus(int column)
{
    m_timerIndexFocus = column;
    emit changed();
}

void ComposerController::setTimerStartIndexFocus(int column)
{
    m_timerStartIndexFocus = column;
    emit changed();
}

void ComposerController::setPlayingToneIndex(int index)
{
    m_playingToneIndex = index;
    emit changed();
}

void ComposerController::startTimer()
{
    setTimerInAction(true);
    setTimerIndexFocus(0);
    setStartIndex(0);
    setTimerStartIndexFocus(0);
    m_playTotalLength = getListTonsTotalLength();
    melodyOutput().playbackStarting();
    // A loop of an earlier start that is still running out its pass sees that
    // it is no longer the latest and ends.
    timerOnAction(++m_playRun);
}

QCoro::Task<> ComposerController::timerOnAction(std::uint64_t run)
{
    QPointer<ComposerController> self(this);
    int position = 0;
    qsizetype index = 0;
    while (m_timerInAction && m_playRun == run && !m_tonsList.isEmpty()) {
        // The item that starts at the position (the one before it when the
        // melody changed under the playhead).
        int end = 0;
        qsizetype found = -1;
        for (qsizetype i = 0; i < m_tonsList.size(); ++i) {
            end += m_tonsList[i].length;
            if (end > position) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            // Past the end of a melody that got shorter: start over.
            position = 0;
            if (m_playTotalLength <= 0)
                break;
            m_playTotalLength = getListTonsTotalLength();
            continue;
        }
        index = found;
        const Tone item = m_tonsList[index];
        setPlayingToneIndex(int(index));
        setTimerIndexFocus(end - item.length + 1);
        const int pageWidth = m_gridColumns - 1;
        setTimerStartIndexFocus(pageWidth > 0 ? pageWidth * ((m_timerIndexFocus - 1) / pageWidth) : 0);

        const int note = ComposerNotes::midiNote(item.tone);
        if (item.tone != 0)
            melodyOutput().noteOnCommand(note, velocityOf(m_volume));
        NotePause pause(*this, itemMs(item.length));
        co_await pause;
        if (!self || m_playRun != run)
            co_return; // the stop silenced the note, and a newer start plays on (or the controller went)
        if (item.tone != 0)
            melodyOutput().noteOffCommand(note, velocityOf(m_volume));

        position = end;
        if (end >= m_playTotalLength) {
            setTimerStartIndexFocus(0);
            position = 0;
        }
    }
}

void ComposerController::stopTimer()
{
    setTimerInAction(false);
    if (!m_tonsList.isEmpty()) {
        const qsizetype index = [this] {
            int end = 0;
            for (qsizetype i = 0; i < m_tonsList.size(); ++i) {
                end += m_tonsList[i].length;
                if (end > m_timerIndexFocus)
                    return i;
            }
            return qsizetype(-1);
        }();
        if (index >= 0)
            melodyOutput().noteOffCommand(ComposerNotes::midiNote(m_tonsList[index].tone), 0);
        else
            melodyOutput().noteOffCommand(ComposerNotes::midiNote(m_tonsList.last().tone), velocityOf(m_volume));
    }
    setTimerIndexFocus(0);
    setTimerStartIndexFocus(0);
}

} // namespace brenlow
