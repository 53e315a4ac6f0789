/*
 * Keeps the composer's melody, volume and transfer flags, and sends changed() so that listeners
 * can read them anew. A tune in device digits is built in order: resetTonsList() empties the list,
 * addTonsFromBits() appends item by item, and updateComposerRate() derives the duration and
 * notifies. The volume and transfer setters return early on an equal value, so repeated progress
 * reports cause no extra signals.
 */
#include "ComposerController.h"
#include "MelodyOutput.h"

#include "core/Registry.h"
#include "settings/Translations.h"

#include <cmath>

namespace brenlow {

ComposerController::ComposerController(QObject *parent) : QObject(parent) {}

// Runs in the destructor's body, while members such as m_notePauses still exist.
ComposerController::~ComposerController() { endPausedLoops(); }

ComposerController &ComposerController::to() { return Registry::get<ComposerController>(); }

MelodyOutput &ComposerController::melodyOutput()
{
    if (!m_melodyOutput)
        setMelodyOutput(std::make_unique<MelodyOutput>());
    return *m_melodyOutput;
}

void ComposerController::setMelodyOutput(std::unique_ptr<MelodyOutput> output)
{
    // Destroys the previous output, so references obtained earlier from melodyOutput() become
    // invalid. After a null one, the next melodyOutput() call builds a default.
    m_melodyOutput = std::move(output);
    if (m_melodyOutput)
        m_melodyOutput->setNoAudioOutputNotice(
            [this] { showMsg(QString::fromLatin1(kNoAudioOutput), MessageKind::Lasting); });
}

void ComposerController::setVolume(double volume)
{
    if (m_volume == volume)
        return;
    m_volume = volume;
    emit changed();
}

void ComposerController::resetTonsList()
{
    m_tonsList.clear();
    m_composerRate = 0.0;
    m_startIndex = 0;
    emit changed();
}

int ComposerController::stringBitsToToneLength(const QString &bits)
{
    static constexpr int lengths[] = {2, 3, 4, 5, 6, 8, 12, 16};
    bool ok = false;
    // "011" gives 3 and so length 5. A signed text such as "-11" also has three characters, so the
    // code >= 0 test keeps the index inside the table.
    const int code = bits.toInt(&ok, 2);
    return ok && bits.size() == 3 && code >= 0 ? lengths[code] : 16;
}

void ComposerController::addTonsFromBits(const QString &lengthBits, const QString &toneBits)
{
    bool ok = false;
    const int pitch = toneBits.toInt(&ok, 2);
    // The rest code, and digits that are no pitch code, give a rest.
    const int tone = ok && toneBits.size() == 5 && pitch != 0b10001 ? pitch + 5 : 0;
    m_tonsList.append(Tone{tone, stringBitsToToneLength(lengthBits)});
}

int ComposerController::getListTonsTotalLength() const
{
    int total = 0;
    for (const Tone &t : m_tonsList)
        total += t.length;
    return total;
}

void ComposerController::updateComposerRate()
{
    // Sixteenths count 0.0625 s each: a total of 5 gives 0.3125, stored as 0.31.
    m_composerRate = std::round(getListTonsTotalLength() * 0.0625 * 100) / 100;
    emit changed();
}

void ComposerController::sayInWindow(const QString &key) { emit windowMessage(translate(key)); }

void ComposerController::setIsOnUpload(bool on)
{
    if (m_isOnUpload == on)
        return;
    m_isOnUpload = on;
    emit changed();
}

void ComposerController::setPresentUpload(int percent)
{
    if (m_presentUpload == percent)
        return;
    m_presentUpload = percent;
    emit changed();
}

void ComposerController::setIsOnDownload(bool on)
{
    if (m_isOnDownload == on)
        return;
    m_isOnDownload = on;
    emit changed();
}

void ComposerController::setPresentDownload(int percent)
{
    if (m_presentDownload == percent)
        return;
    m_presentDownload = percent;
    emit changed();
}

} // namespace brenlow
