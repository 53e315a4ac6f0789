#include "DeviceRun.h"

#include <utility>

namespace brenlow {

namespace {
const QString kRecording = QStringLiteral("01");
} // namespace

void DeviceRun::linkEnded(const QString &mode, const QString &serial, const Screen &screen)
{
    m_holding = false;
    m_held.clear();
    if (mode != kRecording || !m_samplesLand || m_awaitsFirstStatus || screen.afterDownload || serial.isEmpty())
        return;
    m_cut = CutRun{serial, screen.columns};
}

void DeviceRun::connectionStarted(const Screen &screen)
{
    m_awaitsFirstStatus = true;
    m_samplesLand = screen.isEmpty();
    m_holding = true;
    m_held.clear();
}

bool DeviceRun::isShown(const QString &mode, const QString &currentMode, const QString &serial,
                        const QList<qint64> &maskColumns, const Screen &screen) const
{
    if (mode != kRecording)
        return true;
    if (!m_awaitsFirstStatus)
        return currentMode == kRecording ? m_samplesLand : true;
    // A device found recording at a connection.
    if (screen.isEmpty())
        return true;
    return m_cut && !screen.afterDownload && m_cut->serial == serial && m_cut->columns == screen.columns
           && screen.columns == maskColumns;
}

void DeviceRun::statusTaken(const QString &mode, bool shown)
{
    m_awaitsFirstStatus = false;
    m_cut.reset();
    m_samplesLand = mode != kRecording || shown;
    // Held samples belong to a run the device records on screen, or to nobody.
    if (m_holding && !(mode == kRecording && shown)) {
        m_holding = false;
        m_held.clear();
    }
}

void DeviceRun::statusUnanswered()
{
    m_holding = false;
    m_held.clear();
    m_samplesLand = false;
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
    if (m_held.size() >= kMaxHeldSamples)
        m_held.removeFirst();
    m_held.append(text);
}

QStringList DeviceRun::releaseHeld(bool sensorsKnown)
{
    if (!m_holding || m_awaitsFirstStatus || !sensorsKnown)
        return {};
    m_holding = false;
    return std::exchange(m_held, {});
}

} // namespace brenlow
