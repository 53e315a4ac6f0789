/*
 * Sends MIDI messages through RtMidi to one output port at a time. The library object is created
 * on first need by start, which outputs and open call themselves, while send works only after a
 * successful open. Library exceptions are caught and logged here, and callers see false or an
 * empty optional instead.
 */
#include "RtMidiOutput.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <rtmidi/RtMidi.h>

#include <vector>

namespace brenlow {

Q_LOGGING_CATEGORY(lcMidi, "brenlow.midi")

RtMidiOutput::RtMidiOutput() = default;
// Deleting the RtMidiOut held by m_out needs its complete type, which the include above provides.
RtMidiOutput::~RtMidiOutput() = default;

bool RtMidiOutput::start()
{
    // A failed start leaves m_out empty, so the next call tries again.
    if (m_out)
        return true;
#ifdef Q_OS_LINUX
    // Without the sequencer device the library prints a burst of its own
    // before it fails; one line says it here.
    if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq"))) {
        qCInfo(lcMidi) << "no MIDI service: no ALSA sequencer (/dev/snd/seq)";
        return false;
    }
#endif
    try {
        m_out = std::make_unique<RtMidiOut>(RtMidi::UNSPECIFIED, "Brenlow");
    } catch (const RtMidiError &error) {
        qCInfo(lcMidi) << "no MIDI service:" << error.what();
        return false;
    }
    return true;
}

std::optional<QStringList> RtMidiOutput::outputs()
{
    if (!start())
        return std::nullopt;
    try {
        QStringList names;
        const unsigned count = m_out->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.append(QString::fromStdString(m_out->getPortName(i)));
        return names;
    } catch (const RtMidiError &error) {
        qCInfo(lcMidi) << error.what();
        return std::nullopt;
    }
}

bool RtMidiOutput::open(int index)
{
    if (!start() || index < 0)
        return false;
    try {
        // The old port is closed and its name cleared before the new one is tried, so a failed
        // switch leaves no port open instead of the previous one.
        if (m_out->isPortOpen())
            m_out->closePort();
        m_openName.clear();
        const std::string name = m_out->getPortName(unsigned(index));
        m_out->openPort(unsigned(index), "Brenlow");
        if (m_out->isPortOpen())
            m_openName = QString::fromStdString(name);
        return m_out->isPortOpen();
    } catch (const RtMidiError &error) {
        qCWarning(lcMidi) << error.what();
        return false;
    }
}

bool RtMidiOutput::isOpen() const { return m_out && m_out->isPortOpen(); }

// Tied to isOpen so that a remembered name is not reported once the port is closed.
QString RtMidiOutput::openName() const { return isOpen() ? m_openName : QString(); }

bool RtMidiOutput::send(const QByteArray &message)
{
    if (!isOpen() || message.isEmpty())
        return false;
    try {
        const std::vector<unsigned char> bytes(message.begin(), message.end());
        m_out->sendMessage(&bytes);
        return true;
    } catch (const RtMidiError &error) {
        qCWarning(lcMidi) << error.what();
        return false;
    }
}

} // namespace brenlow
