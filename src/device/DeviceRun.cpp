/*
 * Decides whether live samples join the rows on screen, wait as text or are dropped. A connection
 * or a start on the device begins holding; the next status is weighed by isShown, which changes
 * nothing, and its answer goes to statusTaken, which ends the wait. That order matters, because
 * statusTaken clears the wait and the cut run that isShown reads. Held texts come back through
 * releaseHeld once no status is awaited and the sensors are known.
 */
#include "DeviceRun.h"

#include <utility>

namespace brenlow {

namespace {
const QString kRecording = QStringLiteral("01");
} // namespace

void DeviceRun::linkEnded(const QString &mode, const QString &serial, const Screen &screen)
{
    // Read before the reset below: a run whose status was still awaited does not count as a live
    // run cut off.
    const bool wasWaiting = m_wait != Wait::None;
    m_holding = false;
    m_parked = false;
    m_held.clear();
    m_wait = Wait::None;
    // Returning here leaves a cut run remembered earlier in place; statusTaken is what clears it.
    if (mode != kRecording || !m_samplesLand || wasWaiting || screen.afterDownload || serial.isEmpty())
        return;
    m_cut = CutRun{serial, screen.columns};
}

void DeviceRun::connectionStarted(const Screen &screen)
{
    m_wait = Wait::Connection;
    m_samplesLand = screen.isEmpty();
    m_holding = true;
    m_parked = false;
    m_held.clear();
}

void DeviceRun::runStartedOnDevice()
{
    m_wait = Wait::DeviceStart;
    m_holding = true;
    m_parked = false;
    m_held.clear();
}

bool DeviceRun::roomMade()
{
    if (!m_parked)
        return false;
    m_parked = false;
    m_wait = Wait::DeviceStart;
    return true;
}

bool DeviceRun::isShown(const QString &mode, const QString &currentMode, const QString &serial,
                        const QList<qint64> &maskColumns, const Screen &screen) const
{
    if (mode != kRecording)
        return true;
    switch (m_wait) {
    case Wait::None:
        return currentMode == kRecording ? m_samplesLand : true;
    case Wait::DeviceStart:
        // A run started on the device never takes the place of an experiment.
        return screen.isEmpty();
    case Wait::Connection:
        break;
    }
    // A device found recording at a connection.
    if (screen.isEmpty())
        return true;
    // The columns are compared in order, with both the screen and the status's set-up.
    return m_cut && !screen.afterDownload && m_cut->serial == serial && m_cut->columns == screen.columns
           && screen.columns == maskColumns;
}

bool DeviceRun::statusTaken(const QString &mode, bool shown)
{
    m_wait = Wait::None;
    m_cut.reset();
    m_samplesLand = mode != kRecording || shown;
    if (mode != kRecording) {
        // The run ended (or never was): held samples are nobody's, the device
        // keeps its run for a download.
        m_holding = false;
        m_parked = false;
        m_held.clear();
        return false;
    }
    if (shown) {
        m_parked = false;
        return false;
    }
    // The device records beside the user's experiment: its samples wait aside.
    const bool parks = !m_parked;
    // Later statuses of the same parked run return false, so parking is reported once.
    m_parked = true;
    m_holding = true;
    return parks;
}

DeviceRun::SampleFate DeviceRun::sampleFate() const
{
    if (m_holding)
        return SampleFate::Hold;
    return m_samplesLand ? SampleFate::Land : SampleFate::Drop;
}

void DeviceRun::hold(const QString &text)
{
    if (!m_holding)
        return;
    // The 10001st sample pushes out the first.
    if (m_held.size() >= kMaxHeldSamples)
        m_held.removeFirst();
    m_held.append(text);
}

QStringList DeviceRun::releaseHeld(bool sensorsKnown)
{
    if (!m_holding || m_parked || m_wait != Wait::None || !sensorsKnown)
        return {};
    m_holding = false;
    return std::exchange(m_held, {});
}

} // namespace brenlow
