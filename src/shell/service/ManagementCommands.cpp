/*
 * Holds the table of device commands and the one routine that sends them. A row is data plus small
 * callbacks, and its frame is hex text without a checksum. runManagementCommand() calls before,
 * asks for the text, adds the checksum, logs, calls afterLog and then hands the frame to
 * Helpers::writeValue(); typedCommand() wraps free text as a row so that it takes the same path.
 * The print functions stand apart: they send nothing and write the DeviceController's current data
 * to the lcService log.
 */
#include "ManagementCommands.h"

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceSensorTables.h"
#include "device/DateTimeCommand.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/CommonFunctions.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

Q_LOGGING_CATEGORY(lcService, "brenlow.service")

namespace brenlow {

namespace {

// Makes a frameText callback that gives the same frame on every call; the text is copied into the
// closure.
std::function<std::optional<QString>()> fixed(const char *text)
{
    const QString frame = QString::fromLatin1(text);
    return [frame]() -> std::optional<QString> { return frame; };
}

// Looked up on each call rather than kept, so building the table does not need the controller yet;
// running a row that uses it does.
DeviceController &device() { return Registry::get<DeviceController>(); }

void setDownloading(bool on)
{
    // The flag alone: the controller's other observers stay quiet.
    if (auto *dataLogging = Registry::find<DataLoggingController>())
        dataLogging->setIsOnDownloadingValue(on);
}

// {20, 30} becomes "[20, 30]" and an empty list "[]".
template<typename T>
QString listText(const QList<T> &list)
{
    QStringList parts;
    for (const auto &v : list)
        parts.append(QString::number(v));
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QString optText(const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("null"); }

} // namespace

const std::vector<ManagementCommand> &managementCommands()
{
    // Built on the first call and not changed after, since the page's click handlers hold
    // references to its rows.
    static const std::vector<ManagementCommand> table = [] {
        std::vector<ManagementCommand> t;
        t.push_back({"Get status", 0, {}, fixed("471410"), true, "Get status Started: ", {}});
        // The program's own side is set before the frame is sent: online data cleared, the rate
        // taken from code 03, which the frame carries too, and the samples set to 100.
        t.push_back({"setup", 0,
                     [] {
                         device().clearOnline();
                         device().setOnlineRate(CommonFunctions::getRate(QStringLiteral("03")));
                         device().setOnlineSamples(100);
                     },
                     []() -> std::optional<QString> {
                         // Sensors 20 and 30, rate code 03, samples code 01, nine zero bytes.
                         return QStringLiteral("471411") + Helpers::getSensValueBySensorsID({20, 30}) +
                                QStringLiteral("0301000000000000000000");
                     },
                     true, QString(), {}});
        t.push_back({"clear all", 0, {}, fixed("471499"), true, "clear all: ", {}});
        t.push_back({"clear last", 0, {}, fixed("471488"), true, "clear last: ", {}});
        t.push_back({"Start login", 0, [] { device().clearOnline(); }, fixed("471422"), true, "Start login Started: ", {}});
        t.push_back({"Stop login", 0, {}, fixed("471433"), true, "Stop login Started: ", {}});
        t.push_back({"Set date & time", 0, {},
                     []() -> std::optional<QString> {
                         // The clock helper's frame already ends with its checksum.
                         const auto frame = Helpers::currentDateTimeCommand();
                         if (!frame)
                             return std::nullopt;
                         // The last two hex digits are the checksum byte. runManagementCommand()
                         // adds one itself, so leaving it here would send two.
                         return frame->chopped(2);
                     },
                     true, "Set date & time Started: ", {}});
        t.push_back({"Set Fennick SN", 0, {}, fixed("47149B23010009"), true, "Set Fennick SN Started: ", {}});
        t.push_back({"clear animation num: '00'", 1, {}, fixed("47147500"), true, "delete animation: ", {}});
        // The factory reset, not a delete of animations.
        t.push_back({"clear all animations", 1, [] { device().clearExperimentsInfo(); }, fixed("471498"), false,
                     "RESET_FACTORY_DEFAULTS: ", {}});
        t.push_back({"Get all sensors ID", 2, {}, fixed("4714aa"), true, "Get all sensors ID Started: ", {}});
        t.push_back({"Get all sensors values", 2, {}, fixed("471455"), true, "Get all sensors values: ", {}});
        // Both callbacks run before the frame is sent, so the downloading flag is up and the
        // online data reset before a reply can come. DOWNLOADING_TERMINATE lowers the flag again.
        t.push_back({"DOWNLOAD_STORED_DATA", 3, [] { setDownloading(true); }, fixed("47144417"), true,
                     "DOWNLOAD_STORED_DATA: ", [] { device().resetOnlineData(); }});
        t.push_back({"DOWNLOAD_ALL_RECORDING_INFORMATION", 3, [] { device().clearExperimentsInfo(); },
                     fixed("471445"), true, "DOWNLOAD_ALL_RECORDING_INFORMATION: ", {}});
        t.push_back({"DOWNLOADING_NEXT_PACKET", 3, [] { device().clearOnline(); }, fixed("471446"), true,
                     "DOWNLOADING_NEXT_PACKET: ", {}});
        t.push_back({"DOWNLOADING_PREVIOUS_PACKET", 3, {}, fixed("471447"), true, "DOWNLOADING_PREVIOUS_PACKET: ", {}});
        t.push_back({"DOWNLOADING_TERMINATE", 3, [] { setDownloading(false); }, fixed("471448"), true,
                     "DOWNLOADING_TERMINATE: ", {}});
        return t;
    }();
    return table;
}

ManagementCommand typedCommand(const QString &text)
{
    // Group -1 matches none of the page's four groups: this row is for running, not for placing.
    // The text is captured by value, so the row does not depend on the caller's string.
    return {"writeValue", -1, {}, [text]() -> std::optional<QString> { return text; }, true, QString(), {}};
}

QString runManagementCommand(const ManagementCommand &command)
{
    // This runs ahead of the checks, so its effects stay even when the command then sends nothing.
    if (command.before)
        command.before();
    const std::optional<QString> text = command.frameText ? command.frameText() : std::nullopt;
    if (!text)
        return translate(QStringLiteral("No_frame_to_send."));
    const auto cs = SenderParser::checksumOfHex(*text);
    // Empty text is tested on its own, so a cleared field is refused whatever checksumOfHex()
    // makes of it.
    if (!cs || text->isEmpty())
        return translate(QStringLiteral("Not_sent:_the_frame_must_be_whole_hex_bytes."));
    const QString frame = *text + *cs;
    if (!command.debugText.isEmpty())
        qCDebug(lcService).noquote() << command.debugText + frame;
    if (command.afterLog)
        command.afterLog();
    // The row's responseTimer is passed on here; the factory reset row sets it to false, so that
    // frame is not resent while a reply is missing.
    Helpers::writeValue(frame, Helpers::kDefaultResponseTimerMs, false, command.responseTimer);
    return QString();
}

void printDeviceData()
{
    // A missing ID prints as 0, a missing name as nothing and a missing value as "null", so "id:
    // 0" may stand for a sensor without an ID.
    for (const auto &sensor : device().sensorsData()) {
        qCDebug(lcService).noquote() << "id: " + QString::number(sensor.ID.value_or(0));
        qCDebug(lcService).noquote() << "name: " + sensor.name.value_or(QString());
        qCDebug(lcService).noquote() << "value: " + optText(sensor.value);
    }
}

void printFullSensorsId()
{
    qCDebug(lcService).noquote() << "fullSensorsId: " + listText(device().sensorsId());
    qCDebug(lcService).noquote() << device().sensorsId().size();
}

void printSensorsId()
{
    qCDebug(lcService).noquote() << "sensorsId: " + listText(device().onlineSensorsId());
    qCDebug(lcService).noquote() << device().onlineSensorsId().size();
}

void printOnlineData()
{
    const auto &rows = device().onlineData();
    for (const auto &row : rows) {
        qCDebug(lcService).noquote() << "sampleNumber: " + QString::number(row.sampleNumber);
        for (const auto &value : row.data) {
            qCDebug(lcService).noquote() << "ID: " + QString::number(value.ID.value_or(0));
            qCDebug(lcService).noquote() << "name: " + value.name.value_or(QString());
            qCDebug(lcService).noquote() << "value: " + optText(value.value);
        }
    }
    // The count is written even without rows, so a lone "length: 0" means there is no online data.
    qCDebug(lcService).noquote() << "length: " + QString::number(rows.size());
}

void printExperimentsInfo()
{
    // An empty list prints nothing, not even a count, unlike printOnlineData().
    for (const auto &info : device().experimentsInfo()) {
        qCDebug(lcService).noquote() << "expNum: " + QString::number(info.expNum);
        qCDebug(lcService).noquote() << "expNumHex: " + info.expNumHex;
        qCDebug(lcService).noquote() << "samples: " + QString::number(info.samples);
        qCDebug(lcService).noquote() << "date: " + info.date;
        qCDebug(lcService).noquote() << "dateTime: " + info.dateTime;
        qCDebug(lcService).noquote() << "sens: " + listText(info.sensIds);
        qCDebug(lcService).noquote() << "rate.code: " + info.rateData.code;
        qCDebug(lcService).noquote() << "rate.value: " + QString::number(info.rateData.value);
        qCDebug(lcService).noquote() << "rate.str: " + info.rateData.str;
    }
}

} // namespace brenlow
