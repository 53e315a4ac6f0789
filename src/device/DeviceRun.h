#pragma once

#include <QList>
#include <QString>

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
// Between a connection and its first status the samples wait for that answer
// while an experiment is on screen: they land nowhere.
class DeviceRun {
public:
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

    // Whether a live sample joins the rows on screen.
    bool samplesLand() const { return m_samplesLand; }

private:
    struct CutRun {
        QString serial;
        QList<qint64> columns;
    };
    bool m_awaitsFirstStatus = false;
    bool m_samplesLand = true;
    std::optional<CutRun> m_cut;
};

} // namespace brenlow
