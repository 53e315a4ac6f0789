/*
 * Turns the device store's run, rate and sample count into one Setup, and that Setup back into
 * store values and a command frame. The tile functions build on each other: tileOrder feeds
 * tileRows, whose rows choosableRun uses to filter a run. Both shown and recordable judge a rate
 * through offered, while adopt and frame check only the form of its code.
 */
#include "RecordingSetup.h"

#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/CommonFunctions.h"
#include "protocol/SenderParser.h"

#include <algorithm>

namespace brenlow::RecordingSetup {

namespace {

bool isRateCode(const QString &code) { return code.size() == 2 && !DeviceController::isNotHex(code); }

} // namespace

bool offered(const QString &rateCode)
{
    const QList<Rate> rates = Helpers::getRateList();
    return std::any_of(rates.begin(), rates.end(), [&](const Rate &rate) { return rate.code == rateCode; });
}

bool recordable(const Setup &setup) { return offered(setup.rate.code); }

QList<qint64> tileOrder(const QList<qint64> &sensorsId)
{
    QList<qint64> order = sensorsId;
    // Order matters, as the last two swaps share index 11: with twelve entries, the one first at
    // 10 ends at 6, the one at 6 ends at 11 and the one at 11 ends at 10. The larger index comes
    // second, so testing b alone covers both.
    for (auto [a, b] : {std::pair{4, 9}, {10, 11}, {6, 11}})
        if (b < order.size())
            order.swapItemsAt(a, b);
    return order;
}

bool hasTile(qint64 id)
{
    static const QList<qint64> ids = {20, 24, 54, 85, 30, 12, 18, 13, 19, 51, 21, 23, 25, 27, 64, 82, 83, 84};
    return ids.contains(id);
}

bool isPaired(qint64 id) { return id == 82 || id == 51 || id == 84 || id == 23; }

QList<QList<qint64>> tileRows(const QList<qint64> &sensorsId)
{
    const QList<qint64> order = tileOrder(sensorsId);
    QList<QList<qint64>> rows;
    for (qsizetype i = 0; i < order.size();) {
        const qint64 id = order[i];
        if (!hasTile(id)) {
            ++i;
            continue;
        }
        // With {82, 20, 24} the rows are {82, 20} and {24}; stepping by two keeps the partner from
        // getting a second row.
        if (isPaired(id) && i + 1 < order.size()) {
            rows.append(QList<qint64>{id, order[i + 1]});
            i += 2;
        } else {
            rows.append(QList<qint64>{id});
            ++i;
        }
    }
    return rows;
}

QList<qint64> choosableRun(const QList<qint64> &run, const QList<qint64> &sensorsId)
{
    QList<qint64> shown;
    for (const QList<qint64> &row : tileRows(sensorsId))
        shown += row;
    QList<qint64> kept;
    for (qint64 id : run)
        if (shown.contains(id))
            kept.append(id);
    return kept;
}

Setup shown()
{
    const auto &device = DeviceController::to();
    const DeviceStatus &status = device.deviceStatus();
    Setup setup;
    setup.run = choosableRun(device.onlineSensorsId(), device.sensorsId());
    setup.rate = device.onlineRate();
    // The status rate steps in only if it is well formed and offered; otherwise the store's
    // unoffered rate stays, and recordable then refuses the set-up.
    if (!offered(setup.rate.code) && isRateCode(status.rateCode) && offered(status.rateCode))
        setup.rate = CommonFunctions::getRate(status.rateCode);
    setup.samples = device.onlineSamples();
    if (setup.samples <= 0)
        setup.samples = CommonFunctions::samplesCodeToNum(status.samplesCode);
    return setup;
}

void adopt(const Setup &setup)
{
    auto &device = DeviceController::to();
    device.setOnlineSensorsIdList(setup.run);
    // A malformed rate, or a sample count of zero or less, leaves the store's own value in place.
    if (isRateCode(setup.rate.code))
        device.setOnlineRate(setup.rate);
    if (setup.samples > 0)
        device.setOnlineSamples(setup.samples);
}

std::optional<QString> frame(const Setup &setup)
{
    if (!isRateCode(setup.rate.code))
        return std::nullopt;
    return SenderParser::withChecksum(Command::prefix(Command::SETUP_RECORDING) +
                                      Helpers::getSensValueBySensorsID(setup.run) + setup.rate.code.toLower() +
                                      CommonFunctions::samplesNumToCode(setup.samples) +
                                      QStringLiteral("000000000000000000"));
}

} // namespace brenlow::RecordingSetup
