#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenlow {

// Whose the samples of the run the device records are.
//
// A run the application sees start from idle is the experiment on screen when
// the screen is empty: Record empties it before the device starts. A
// connection is no such start: its first status says what the device does, and
// a device found recording fills the screen only when nothing is on it, or when
// the rows on screen are the live run this same device was still recording
// when its link ended (the same serial number, the same sensors): that run
// goes on after its kept rows. A run started on the device itself (a sample
// that comes while the application believes the device idle) is weighed the
// same way as a device found recording: its samples wait for its status, which
// says its set-up, and it shows only on an empty screen. So is a sample
// numbered back while the run on screen is taken as recorded (the device
// numbers each run from 0): that run's end was lost, and this is another run.
//
// Any other experiment on screen (downloaded, opened, recorded to its end) is
// the user's and stays whole. The device's run is then kept aside (parked): its
// samples are held, nothing asked, until the run ends (the device keeps it for
// a download) or the user makes room for it (the screen emptied), when its
// status is asked again and the run shows from its first sample still held.
//
// While samples wait for a status they are held as they came, touching nothing
// on screen (so the screen still counts as empty when the status is weighed,
// and a sample that comes before the sensor list is not read against no
// sensors). Once a status says the device records the run on screen and the
// device's sensors are known, the held samples are read in their order, before
// any later one; a status that says the device no longer records drops them
// (the device keeps its run for a download, and the user is told so).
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
    // A live sample came while the application believes the device idle, or
    // numbered back while it believes the run on screen recorded: a run
    // began on the device itself. Its samples are held from this one on until
    // its status tells its set-up and whose it is.
    void runStartedOnDevice();
    // The screen was emptied: a parked run may show now. True when its status
    // is to be asked (its samples wait for it again).
    bool roomMade();

    // Whether the run a status of main mode `mode` reports is the experiment on
    // screen (always true for a mode that records nothing). `currentMode` is
    // the application's mode before the status, `maskColumns` the sensors of
    // the status's set-up.
    bool isShown(const QString &mode, const QString &currentMode, const QString &serial,
                 const QList<qint64> &maskColumns, const Screen &screen) const;
    // True until the first status of the connection is taken.
    bool awaitsFirstStatus() const { return m_wait == Wait::Connection; }
    // True while held samples wait for a status (at a connection, or of a run
    // started on the device); false while they are parked.
    bool awaitsStatus() const { return m_holding && !m_parked; }
    // A status's mode was taken, with isShown's answer for it. True when this
    // status parks the device's run (it records beside the user's experiment).
    bool statusTaken(const QString &mode, bool shown);
    bool isParked() const { return m_parked; }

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
    // What held samples wait for.
    enum class Wait { None, Connection, DeviceStart };
    struct CutRun {
        QString serial;
        QList<qint64> columns;
    };
    Wait m_wait = Wait::None;
    bool m_samplesLand = true;
    // From a connection (or a run's start on the device) until its samples
    // are released or dropped.
    bool m_holding = false;
    // The held samples are a run beside the user's experiment.
    bool m_parked = false;
    QStringList m_held;
    std::optional<CutRun> m_cut;
};

} // namespace brenlow
