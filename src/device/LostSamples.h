#pragma once

#include <QtGlobal>

#include <optional>

namespace brenlow {

// Samples of the live run on screen that never arrived over the link. The
// page (and a file saved of it) holds what came; the device's memory holds the
// whole run, which the page says once, with the count.
//
// Three places tell of samples that never came:
// - between two rows: their numbers were skipped. A sample numbered as the
//   last row (repeated) or numbered back (another run) never becomes a row
//   after it, so it is not counted;
// - before the first row, for a run seen to start on this link (its start
//   taken from idle, not found going at a connection): the device numbers a
//   run's samples from 0, so a first row numbered n follows n lost samples;
// - after the last row, once the run ends: a run that ran to its set-up's
//   count took that many samples. The link does not say how a run ended, so
//   only a run that surely ran its whole span counts there: one the user did
//   not stop from the application, at a timed rate, that the device did not
//   end for a full memory, and that ended no sooner than its count's last
//   sample could be taken after Record's start was sent (kSpanShare of that
//   span: a device's clock and timers are not the host's). So a run started
//   on the device's own button, whose start time is not known, is not counted
//   there; one stopped on that button before its span is not taken for lost
//   samples, and one stopped on it later is not told apart from a run whose
//   last samples were lost.
class LostSamples {
public:
    static constexpr double kSpanShare = 0.9;

    // The run whose rows begin now was seen to start on this link; when
    // Record started it, `startSentMs` is when its start was sent (the
    // earliest the device can have begun). Times here are the time of day in
    // ms, on which the device paces its samples.
    void runStarted(std::optional<qint64> startSentMs)
    {
        forget();
        m_firstExpected = true;
        m_startSentMs = startSentMs;
    }
    // A live sample numbered `number` became the first row of the screen.
    void firstLanded(qint64 number)
    {
        if (m_firstExpected && number > 0)
            m_lost += number;
        m_firstExpected = false;
    }
    // A live sample numbered `number` became the row after one numbered `previous`.
    void landed(qint64 previous, qint64 number)
    {
        m_firstExpected = false;
        if (number - previous > 1)
            m_lost += number - previous - 1;
    }
    // The application sent the device the stop of the run.
    void stopSent() { m_stopSent = true; }
    // The device reported its memory full while the run was recorded or as it ended.
    void memoryFull() { m_memoryFull = true; }
    bool memoryWasFull() const { return m_memoryFull; }
    // The run on screen ended, seen at `nowMs`: its last row numbered
    // `lastRow` (none: no row came), its set-up `count` samples `periodMs`
    // apart (0: taken by hand). What never came of its end is counted.
    void runEnded(std::optional<qint64> lastRow, qint64 count, double periodMs, qint64 nowMs)
    {
        const bool rowsAllToCome = m_firstExpected;
        m_firstExpected = false;
        const bool ranItsSpan = !m_stopSent && !m_memoryFull && periodMs > 0 && count > 0 && m_startSentMs
                                && double(nowMs - *m_startSentMs) >= kSpanShare * double(count - 1) * periodMs;
        m_startSentMs.reset();
        if (!ranItsSpan)
            return;
        const std::optional<qint64> next = lastRow ? std::optional<qint64>(*lastRow + 1)
                                                   : (rowsAllToCome ? std::optional<qint64>(0) : std::nullopt);
        if (next && count > *next)
            m_lost += count - *next;
    }
    // The rows on screen were replaced: what was lost belonged to them.
    void forget() { *this = LostSamples(); }
    qint64 count() const { return m_lost; }
    // The count to say now: all of it once it grew since it was last said, else 0.
    qint64 toSay()
    {
        if (m_lost <= m_said)
            return 0;
        m_said = m_lost;
        return m_lost;
    }

private:
    qint64 m_lost = 0;
    qint64 m_said = 0;
    bool m_firstExpected = false;
    std::optional<qint64> m_startSentMs;
    bool m_stopSent = false;
    bool m_memoryFull = false;
};

} // namespace brenlow
