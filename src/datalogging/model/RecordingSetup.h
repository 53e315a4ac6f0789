#pragma once

#include "protocol/Rate.h"

#include <QList>
#include <QString>

#include <optional>

namespace brenlow {

// The recording set-up as the set-up dialog shows it and as Record sends it.
//
// The rule: the set-up shown is the one recorded. The dialog shows the set-up
// of the experiment on screen (its columns that the device offers a tile for,
// its rate and its number of samples), which a re-plug, a download or an open
// keeps; the device may hold another one (a device powered by the cable forgets
// its set-up and records every sensor, those without a tile among them). So
// Record sends the shown set-up before it starts the recording, and a part the
// experiment does not give (no rate among the dialog's, no number of samples)
// is the device's own, as its last status reported it, both shown and sent.
//
// A rate the dialog's list does not offer (1000 a second, a manual rate for a
// run the list offers it to no more, none at all) is shown as no rate, the
// list's hint: then Record records nothing but opens the dialog for a rate
// (recordable), so a recording never runs at a rate the dialog did not show.
namespace RecordingSetup {

struct Setup {
    QList<qint64> run;
    Rate rate;
    qint64 samples = 0;

    bool operator==(const Setup &) const = default;
};

// The tile order: the device's ids with the entries at 4 and 9, then 10 and
// 11, then 6 and 11 swapped (each swap only where both exist).
QList<qint64> tileOrder(const QList<qint64> &sensorsId);
bool hasTile(qint64 id);
bool isPaired(qint64 id);
// The rows of tiles: a paired id shares its row with the id after it; a paired
// id in the last place fills its row alone.
QList<QList<qint64>> tileRows(const QList<qint64> &sensorsId);
// The ids of `run` that have a tile among the device's sensors, in their order.
// A sensor without a tile (the device's own set-up may record every sensor, the
// microphone among them) cannot be seen or switched off in the dialog, so it
// is never sent.
QList<qint64> choosableRun(const QList<qint64> &run, const QList<qint64> &sensorsId);

// The set-up the dialog shows, from the device store (see the rule above).
Setup shown();
// Whether the dialog's rate list offers that rate code (the list in force,
// which follows the device store's run).
bool offered(const QString &rateCode);
// Whether Record may record that set-up: its rate is one the dialog shows.
bool recordable(const Setup &setup);
// Makes the shown set-up the store's run, rate and samples.
void adopt(const Setup &setup);
// The set-up frame; none without a rate code (the frame has one rate byte).
std::optional<QString> frame(const Setup &setup);

} // namespace RecordingSetup

} // namespace brenlow
