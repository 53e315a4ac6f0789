#pragma once

#include "Tone.h"

#include "core/Json.h"
#include "core/MessageKind.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>

#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace brenlow {

class MelodyOutput;

// The state of the melody composer: the melody, its volume and the flags of its
// transfers with the device. One for the whole run, so the melody survives
// leaving the composer; the art mode plays, uploads and replaces the same melody.
// Every setter stores its value and notifies.
class ComposerController : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultVolume = 0.4;
    // The message key shown, once, when a playback starts on the built-in
    // synthesiser and it finds no audio output.
    static constexpr char kNoAudioOutput[] = "No_audio_output";

    static constexpr int kDefaultMusicRate = 4;
    // The most items a melody holds: the device packet carries 127 tone bytes,
    // one of them at least the end mark.
    static constexpr int kMaxItems = 126;

    explicit ComposerController(QObject *parent = nullptr);
    ~ComposerController() override;
    static ComposerController &to();

    // Where every note of the composer is heard (taps and playback).
    MelodyOutput &melodyOutput();
    // Replaces it (tests give one with a synthesiser of their own).
    void setMelodyOutput(std::unique_ptr<MelodyOutput> output);

    // ---- composer files ----
    // The composer half of a file, for Helpers::MapToJson.
    JsonObject getDataToFile() const;
    // Replaces the melody and its settings with a file's composer half. The
    // whole half is read first: a malformed one changes nothing and gives false
    // (with the reason in *error).
    bool getDataFromFile(const nlohmann::ordered_json &map, QString *error = nullptr);

    const QList<Tone> &tonsList() const { return m_tonsList; }
    int startIndex() const { return m_startIndex; }
    // 0 or less stores 0, past the melody's end stores its total length.
    void setStartIndex(int index);
    // Length in sixteenths given to new notes.
    int musicRate() const { return m_musicRate; }
    // Slider positions 0 to 7 stand for 2, 3, 4, 5, 6, 8, 12, 16; any other
    // value is stored as given.
    void setMusicRate(int position);
    // The slider position of a length (0 for one outside the table).
    static int musicRatePosition(int length);
    // The melody's duration in seconds, two decimals.
    double composerRate() const { return m_composerRate; }
    double volume() const { return m_volume; }
    void setVolume(double volume);

    // Empties the melody; the duration becomes 0 and the grid starts at 0.
    void resetTonsList();
    // Appends the item of one device tone byte, given as its 3 length digits and
    // its 5 pitch digits in base 2. Does not notify: the caller recomputes the
    // duration once the whole tune is in.
    void addTonsFromBits(const QString &lengthBits, const QString &toneBits);
    // Length in sixteenths of a 3-digit length code ("111", and any text that is
    // not a code, read as 16).
    static int stringBitsToToneLength(const QString &bits);
    int getListTonsTotalLength() const;
    void updateComposerRate();

    // ---- editing (the note grid) ----
    // A tap on the grid at a position (sixteenths from 0) in the row of a tone
    // (6 to 21): places, re-pitches or removes a note; sounds a new note.
    void addToneToList(int position, int tone);
    // Appends rests that add up to the gap, each of a length the device can carry.
    void addSilenceToneByValidSpace(int length);
    // Replaces the whole melody and its settings (an opened file), then notifies.
    void replaceState(QList<Tone> tones, int startIndex, double composerRate, int musicRate, double volume);

    // ---- playback ----
    bool timerInAction() const { return m_timerInAction; }
    void setTimerInAction(bool on);
    // Grid column of the sounding item's start, from 1; 0 when stopped.
    int timerIndexFocus() const { return m_timerIndexFocus; }
    void setTimerIndexFocus(int column);
    // First grid column shown while playing.
    int timerStartIndexFocus() const { return m_timerStartIndexFocus; }
    void setTimerStartIndexFocus(int column);
    int playingToneIndex() const { return m_playingToneIndex; }
    void setPlayingToneIndex(int index);
    // The grid columns the composer screen laid out last (label column included).
    int gridColumns() const { return m_gridColumns; }
    void setGridColumns(int columns) { m_gridColumns = columns; }
    // Plays the melody from its start, over and over, until stopped; returns at once.
    void startTimer();
    // Stops at once for the screen and silences the sounding item; the running
    // pass ends its wait and then the loop ends.
    void stopTimer();

    // A notice for the user (a file that could not be read or written).
    void showMsg(const QString &text, MessageKind kind = MessageKind::Brief) { emit message(text, kind); }
    // A lasting message that the window says over whatever page is shown (an
    // upload that the link ended): the key's text in the current language.
    void sayInWindow(const QString &key);

    // A melody upload is under way.
    bool isOnUpload() const { return m_isOnUpload; }
    void setIsOnUpload(bool on);
    int presentUpload() const { return m_presentUpload; }
    void setPresentUpload(int percent);
    // A melody download is under way.
    bool isOnDownload() const { return m_isOnDownload; }
    void setIsOnDownload(bool on);
    int presentDownload() const { return m_presentDownload; }
    void setPresentDownload(int percent);

signals:
    void changed();
    void message(const QString &text, MessageKind kind);
    // A text the window says until read, over whatever page is shown.
    void windowMessage(const QString &text);

private:
    QCoro::Task<> timerOnAction(std::uint64_t run);
    // The pause for a note's length. The controller holds every paused loop,
    // so that one it outlives ends when it goes instead of staying paused.
    class NotePause;
    void endPausedLoops();
    // One pass of a tap; false when it changed nothing. Sets *again to the
    // position at which the tap starts over, if it does.
    bool applyTap(int position, int tone, int *again);

    bool m_timerInAction = false;
    int m_timerIndexFocus = 0;
    int m_timerStartIndexFocus = 0;
    int m_presentUpload = 0;
    bool m_isOnUpload = false;
    int m_presentDownload = 0;
    bool m_isOnDownload = false;
    int m_playingToneIndex = 0;
    int m_startIndex = 0;
    int m_musicRate = kDefaultMusicRate;
    double m_composerRate = 0.0;
    QList<Tone> m_tonsList;
    double m_volume = kDefaultVolume;

    int m_gridColumns = 0;
    // The tone of the last tap, whose note the next tap stops first.
    int m_previousTapTone = -1;
    // Counts the starts; a loop whose start is no longer the latest ends.
    std::uint64_t m_playRun = 0;
    // The loops paused for a note's length, each with the timer that resumes it
    // (an earlier start's loop may still be running out its note).
    std::vector<std::pair<std::uint64_t, std::coroutine_handle<>>> m_notePauses;
    // The melody's total length when the playback started.
    int m_playTotalLength = 0;
    std::unique_ptr<MelodyOutput> m_melodyOutput;
};

} // namespace brenlow
