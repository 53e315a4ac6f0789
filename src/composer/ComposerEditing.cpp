// The editing rules of the note grid: what a tap does to the melody.
#include "ComposerController.h"
#include "ComposerNotes.h"
#include "MelodyOutput.h"

#include <algorithm>

namespace brenlow {

namespace {

constexpr int kTapVelocity = 100;
// A gap longer than this is not left open: the note goes after one such rest.
constexpr int kLongestGap = 16;

// The rests that fill a gap, each of a length the device's length code carries.
QList<int> gapRests(int gap)
{
    switch (gap) {
    case 7: return {3, 4};
    case 9: return {4, 5};
    case 10: return {4, 6};
    case 11: return {5, 6};
    case 12: return {6, 6};
    case 13: return {2, 5, 6};
    case 14: return {2, 6, 6};
    case 15: return {3, 6, 6};
    default: return {gap};
    }
}

int sumLengths(const QList<Tone> &tones, qsizetype from, qsizetype to)
{
    int sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += tones[i].length;
    return sum;
}

// The index of the item that covers a position (-1 for none).
qsizetype itemAt(const QList<Tone> &tones, int position)
{
    int end = 0;
    for (qsizetype i = 0; i < tones.size(); ++i) {
        end += tones[i].length;
        if (end > position)
            return i;
    }
    return -1;
}

// The first index of the run of rests just before `index`; the item at index 0
// is never taken.
qsizetype precedingRestsStart(const QList<Tone> &tones, qsizetype index)
{
    qsizetype k = index;
    while (k - 1 >= 1 && tones[k - 1].tone == 0)
        --k;
    return k;
}

// One past the run of rests just after `index`.
qsizetype followingRestsEnd(const QList<Tone> &tones, qsizetype index)
{
    qsizetype j = index + 1;
    while (j < tones.size() && tones[j].tone == 0)
        ++j;
    return j;
}

} // namespace

void ComposerController::addSilenceToneByValidSpace(int length)
{
    for (int rest : gapRests(length))
        m_tonsList.append(Tone{0, rest});
}

void ComposerController::addToneToList(int position, int tone)
{
    // The previous tap's note is stopped before the melody is read.
    if (m_previousTapTone >= 0)
        melodyOutput().noteOffCommand(ComposerNotes::midiNote(m_previousTapTone), kTapVelocity);
    m_previousTapTone = tone;

    int again = -1;
    while (!applyTap(position, tone, &again)) {
        if (again < 0)
            return;
        position = again;
        again = -1;
    }
    updateComposerRate();
}

bool ComposerController::applyTap(int position, int tone, int *again)
{
    const int total = getListTonsTotalLength();
    const auto size = m_tonsList.size();
    const Tone note{tone, m_musicRate};

    if (position < total) {
        const qsizetype index = itemAt(m_tonsList, position);
        const Tone item = m_tonsList[index];
        if (item.tone == 0) {
            // A note in a rest: the rests around it close up before the note.
            const qsizetype end = followingRestsEnd(m_tonsList, index);
            const qsizetype start = precedingRestsStart(m_tonsList, index);
            const QList<int> rests = gapRests(sumLengths(m_tonsList, start, index));
            const qsizetype gapItems = start == index ? 0 : rests.size();
            if (start + gapItems + 1 + (size - end) > kMaxItems)
                return false;
            QList<Tone> rebuilt = m_tonsList.mid(0, start);
            if (gapItems > 0)
                for (int rest : rests)
                    rebuilt.append(Tone{0, rest});
            rebuilt.append(note);
            rebuilt.append(m_tonsList.mid(end));
            m_tonsList = std::move(rebuilt);
            return true;
        }
        if (item.tone == tone) {
            // The same note again: it goes, unless that leaves a gap too long.
            const qsizetype start = precedingRestsStart(m_tonsList, index);
            const qsizetype end = followingRestsEnd(m_tonsList, index);
            const int around = sumLengths(m_tonsList, start, index) + sumLengths(m_tonsList, index + 1, end);
            if (around == 1) {
                // A lone sixteenth of rest: the tap meant the position before;
                // never below the melody's start.
                if (position > 0)
                    *again = position - 1;
                return false;
            }
            if (around > kLongestGap)
                return false;
            m_tonsList.removeAt(index);
            return true;
        }
        m_tonsList[index] = note;
        melodyOutput().noteOnCommand(ComposerNotes::midiNote(tone), kTapVelocity);
        return true;
    }

    if (size >= kMaxItems)
        return false;
    if (position > total) {
        const int gap = position - total;
        if (gap == 1) {
            *again = position - 1;
            return false;
        }
        if (gap > kLongestGap) {
            *again = total + kLongestGap;
            return false;
        }
        if (size + gapRests(gap).size() + 1 > kMaxItems)
            return false;
        addSilenceToneByValidSpace(gap);
    }
    m_tonsList.append(note);
    melodyOutput().noteOnCommand(ComposerNotes::midiNote(tone), kTapVelocity);
    return true;
}

void ComposerController::setMusicRate(int position)
{
    static constexpr int lengths[] = {2, 3, 4, 5, 6, 8, 12, 16};
    m_musicRate = position >= 0 && position < 8 ? lengths[position] : position;
    emit changed();
}

int ComposerController::musicRatePosition(int length)
{
    static constexpr int lengths[] = {2, 3, 4, 5, 6, 8, 12, 16};
    for (int i = 0; i < 8; ++i)
        if (lengths[i] == length)
            return i;
    return 0;
}

void ComposerController::setStartIndex(int index)
{
    m_startIndex = std::clamp(index, 0, std::max(0, getListTonsTotalLength()));
    emit changed();
}

void ComposerController::replaceState(QList<Tone> tones, int startIndex, double composerRate, int musicRate,
                                      double volume)
{
    m_tonsList = std::move(tones);
    m_startIndex = startIndex;
    m_composerRate = composerRate;
    m_musicRate = musicRate;
    m_volume = volume;
    emit changed();
}

} // namespace brenlow
