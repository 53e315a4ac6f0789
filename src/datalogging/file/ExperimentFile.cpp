#include "ExperimentFile.h"

#include "core/JsonRead.h"
#include "core/SafeFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceFileHalf.h"
#include "settings/FormatError.h"

#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include <string_view>

Q_LOGGING_CATEGORY(lcExperimentFile, "brenlow.datalogging.file")

namespace brenlow {

namespace {

using OJson = nlohmann::ordered_json;

// An experiment is as shallow as any project file, but may be far longer.
constexpr JsonRead::Limits kExperimentText{JsonRead::kProjectFile.depth, std::size_t(SafeFile::kExperimentFileBytes)};

// The decoded file with both halves present.
struct Halves {
    OJson root;
    const OJson *dataLogging = nullptr;
    const OJson *device = nullptr;
};

Halves decode(const QByteArray &utf8)
{
    Halves halves;
    halves.root = JsonRead::parse(utf8, kExperimentText);
    if (halves.root.is_discarded())
        throw FormatError(QStringLiteral("the file is not JSON"));
    if (!halves.root.is_object())
        throw FormatError(QStringLiteral("the file does not hold an experiment"));
    const auto dataLogging = halves.root.find("dataLoggingController");
    const auto device = halves.root.find("deviceController");
    if (dataLogging == halves.root.end() || device == halves.root.end())
        throw FormatError(QStringLiteral("the file lacks one half of the experiment"));
    halves.dataLogging = &*dataLogging;
    halves.device = &*device;
    return halves;
}

} // namespace

ExperimentFile::ExperimentFile(DeviceController &device, DataLoggingController &dataLogging)
    : m_device(device), m_dataLogging(dataLogging)
{
}

std::optional<QString> ExperimentFile::text(QString *error) const
{
    Json::WriteError writeError;
    auto fail = [&]() -> std::optional<QString> {
        if (error)
            *error = writeError.message;
        return std::nullopt;
    };
    const auto dataLoggingHalf = m_dataLogging.getDataToFile(&writeError);
    if (!dataLoggingHalf)
        return fail();
    const auto deviceHalf = m_device.getDataToFile(&writeError);
    if (!deviceHalf)
        return fail();
    const auto dataLoggingText = Helpers::MapToJson(*dataLoggingHalf, &writeError);
    if (!dataLoggingText)
        return fail();
    const auto deviceText = Helpers::MapToJson(*deviceHalf, &writeError);
    if (!deviceText)
        return fail();
    return QStringLiteral("{\"dataLoggingController\" :") + *dataLoggingText + QStringLiteral(",\"deviceController\" :") +
           *deviceText + QLatin1Char('}');
}

ExperimentFile::Result ExperimentFile::open(const QByteArray &utf8) const
{
    try {
        const Halves halves = decode(utf8);
        DeviceFileHalf device = DeviceController::readFileHalf(*halves.device);
        DataLoggingFileHalf dataLogging =
            DataLoggingController::readFileHalf(*halves.dataLogging, device.sensorsData, device.onlineSensorsId);
        m_device.commitFileHalf(std::move(device));
        m_dataLogging.commitFileHalf(std::move(dataLogging));
        return {};
    } catch (const FormatError &e) {
        qCWarning(lcExperimentFile).noquote() << "experiment file not opened:" << e.message();
        return Result::failure(e.message());
    } catch (const std::exception &e) {
        qCWarning(lcExperimentFile) << "experiment file not opened:" << e.what();
        return Result::failure(QString::fromUtf8(e.what()));
    }
}

ExperimentFile::Result ExperimentFile::add(const QByteArray &utf8) const
{
    try {
        const Halves halves = decode(utf8);
        const QString refusal = m_device.addExperimentConformErrMsg(*halves.device);
        if (!refusal.isEmpty()) {
            Result result = Result::failure(refusal);
            result.refused = true;
            return result;
        }
        JoinedColumns columns = m_device.readJoinedColumns(*halves.device);
        if (columns.newColumns.isEmpty())
            return {};
        JoinedAnnotations annotations = DataLoggingController::readJoinedAnnotations(*halves.dataLogging, columns.joinedIds);
        m_device.commitJoinedColumns(std::move(columns));
        m_dataLogging.commitJoinedAnnotations(std::move(annotations));
        return {};
    } catch (const FormatError &e) {
        qCWarning(lcExperimentFile).noquote() << "experiment not added:" << e.message();
        return Result::failure(e.message());
    } catch (const std::exception &e) {
        qCWarning(lcExperimentFile) << "experiment not added:" << e.what();
        return Result::failure(QString::fromUtf8(e.what()));
    }
}

ExperimentFile::Result ExperimentFile::save(const QString &path) const
{
    QString error;
    const auto content = text(&error);
    if (!content)
        return Result::failure(error);
    if (!SafeFile::write(path, content->toUtf8(), &error))
        return Result::failure(error);
    return {};
}

ExperimentFile::Result ExperimentFile::openFile(const QString &path) const
{
    QString error;
    const auto bytes = SafeFile::read(path, SafeFile::kExperimentFileBytes, &error);
    return bytes ? open(*bytes) : Result::failure(error);
}

ExperimentFile::Result ExperimentFile::addFile(const QString &path) const
{
    QString error;
    const auto bytes = SafeFile::read(path, SafeFile::kExperimentFileBytes, &error);
    return bytes ? add(*bytes) : Result::failure(error);
}

} // namespace brenlow
