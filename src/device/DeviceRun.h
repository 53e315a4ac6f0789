#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenlow {

// Whose the samples of the run the device records are.
//
// A run the application sees start from idle is the experiment on screen. A
// connection is no such start: its first status says what the device does, and
// a device found recording fills the screen only when nothing is on it, or when
// the rows on screen are the live run this same device was still recording
// when its link ended (the same serial number, the same sensors): that run
// goes on after its kept rows. Any other experiment on screen (downloaded,
// opened, recorded to its end) is the user's and stays whole: the device's run
// is left to the device, which keeps it for a download once it ends.
//
// Between a connection and its first status the samples wait for that answer:
// they are held as they came, touching nothing on screen (so the screen still
// counts as empty when the status is weighed, and a sample that comes before
// the sensor list is not read against no sensors). Once a status says the
// device records the run on screen and the device's sensors are known, the
// held samples are read in their order, before any later one; any other
// answer drops them (the device keeps its run for a download).
class DeviceRun {
public:
    // What becomes of a live sample that arrives now.
    enum class SampleFate { Land, Hold, Drop };
    // The most samples held (a device's longest run): past it the oldest go.
    static constexpr qsizetype kMaxHeldSamples = 10000;

    // What is on screen, as far as the rules above need it.
    struct Screen {
        bool hasRows = false;
        bool afterDownload = false; // downloaded or opened
        QList<qint64> columns;
        bool isEmpty() const { return !hasRows && !afterDownload; }
    };

    // A link ended (or a new one replaces it) while the application's mode was
    // `mode`: a live run on screen that the device was recording is remembered
    // until the next connection's first status.
    void linkEnded(const QString &mode, const QString &serial, const Screen &screen);
    // A new connection: its first status decides whose the samples are.
    void connectionStarted(const Screen &screen);

    // Whether the run a status of main mode `mode` reports is the experiment on
    // screen (always true for a mode that records nothing). `currentMode` is
    // the application's mode before the status, `maskColumns` the sensors of
    // the status's set-up.
    bool isShown(const QString &mode, const QString &currentMode, const QString &serial,
                 const QList<qint64> &maskColumns, const Screen &screen) const;
    // True until the first status of the connection is taken.
    bool awaitsFirstStatus() const { return m_awaitsFirstStatus; }
    // A status's mode was taken, with isShown's answer for it.
    void statusTaken(const QString &mode, bool shown);
    // The first status never came: the held samples are dropped, and later
    // ones too until a status is taken (still weighed as the first).
    void statusUnanswered();

    // Whether a live sample joins the rows on screen once nothing is held.
    bool samplesLand() const { return m_samplesLand; }
    SampleFate sampleFate() const;
    // A sample's text (after its LEN byte), kept until its fate is known.
    void hold(const QString &text);
    // The held samples, in their order, once they are the run on screen's and
    // `sensorsKnown` (the device's sensor list, which reads their sensor bits);
    // none before that. Samples land from then on.
    QStringList releaseHeld(bool sensorsKnown);
    qsizetype heldCount() const { return m_held.size(); }

private:
    struct CutRun {
        QString serial;
        QList<qint64> columns;
    };
    bool m_awaitsFirstStatus = false;
    bool m_samplesLand = true;
    // From a connection until its samples are released or dropped.
    bool m_holding = false;
    QStringList m_held;
    std::optional<CutRun> m_cut;
};

} // namespace brenlow
