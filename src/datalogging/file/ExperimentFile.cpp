/*
 * Writes the open experiment as one JSON object with two keys, one per controller, and reads such
 * text back. Going out, each controller supplies its half as a prepared object and utf8 joins the
 * two. Coming in, decode parses the bytes and finds both halves, the controllers turn them into
 * staging records, and the commits come last. Readers report bad content by throwing, and open and
 * add turn those exceptions into a Result. The file variants add only SafeFile reading or writing,
 * with a consistency check before a save.
 */
#include "ExperimentFile.h"
#include "ExperimentText.h"

#include "core/JsonRead.h"
#include "core/SafeFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/DeviceFileHalf.h"
#include "settings/FormatError.h"
#include "settings/Translations.h"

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
    // Both pointers lead into root. Moving a Halves keeps them valid, because the moved tree keeps
    // its heap nodes, but a copy would still point into the tree it was copied from.
    const OJson *dataLogging = nullptr;
    const OJson *device = nullptr;
    // The device half's sample rows, when taken out of the text (liftRows).
    std::optional<DeviceFile::PlainRows> rows;
};

// With liftRows the result holds views into utf8, so the caller keeps those bytes alive until the
// rows have been read. Throws FormatError unless both halves are present.
Halves decode(const QByteArray &utf8, bool liftRows)
{
    Halves halves;
    const std::string_view text(utf8.constData(), std::size_t(utf8.size()));
    if (liftRows) {
        ExperimentText::Parsed parsed = ExperimentText::parse(text, kExperimentText);
        halves.root = std::move(parsed.root);
        halves.rows = std::move(parsed.rows);
    } else {
        halves.root = JsonRead::parse(text, kExperimentText);
    }
    // Unparsable text arrives as a discarded value, not an exception. It is tested before
    // is_object, which is false for it too and would give the wrong reason.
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
    const auto bytes = utf8(error);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<QByteArray> ExperimentFile::utf8(QString *error) const
{
    Json::WriteError writeError;
    // Shared exit for the four steps that can fail; each leaves its reason in writeError, and a
    // caller that passed no error pointer just gets nothing.
    auto fail = [&]() -> std::optional<QByteArray> {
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
    // The prepared lists (the rows above all) make up nearly the whole text:
    // room for them at once spares copying them as the text grows.
    qsizetype prepared = 0;
    // Only prepared values directly inside a half are counted. The 4096 extra bytes are for keys
    // and small values; a low estimate costs a reallocation, not correctness.
    for (const JsonObject *half : {&*dataLoggingHalf, &*deviceHalf})
        for (std::size_t i = 0; i < half->size(); ++i)
            if (const auto *raw = std::get_if<RawJson>(&half->valueAt(i).storage()))
                prepared += raw->utf8.size();
    QByteArray out;
    out.reserve(prepared + 4096);
    // The keys are spelled out here and must stay the ones decode searches for.
    out += R"({"dataLoggingController" :)";
    if (!Helpers::appendMapJson(out, *dataLoggingHalf, &writeError))
        return fail();
    out += R"(,"deviceController" :)";
    if (!Helpers::appendMapJson(out, *deviceHalf, &writeError))
        return fail();
    out += '}';
    return out;
}

ExperimentFile::Result ExperimentFile::open(const QByteArray &utf8) const
{
    try {
        const Halves halves = decode(utf8, true);
        // Without lifted rows the null pointer leaves the reader with the rows in the tree. This
        // half is read first because the next call needs its sensor lists.
        DeviceFileHalf device = DeviceController::readFileHalf(*halves.device, halves.rows ? &*halves.rows : nullptr);
        DataLoggingFileHalf dataLogging =
            DataLoggingController::readFileHalf(*halves.dataLogging, device.sensorsData, device.onlineSensorsId);
        // Neither commit runs until both halves are read, so a throwing reader leaves both
        // controllers alone. The move also has to follow the data-logging read, which uses lists
        // inside device.
        m_device.commitFileHalf(std::move(device));
        m_dataLogging.commitFileHalf(std::move(dataLogging));
        return {};
    } catch (const FormatError &e) {
        qCWarning(lcExperimentFile).noquote() << "experiment file not opened:" << e.message();
        return Result::failure(e.message());
    } catch (const std::exception &e) {
        // Exceptions from the libraries, such as a JSON type error, also end as a failed Result
        // instead of leaving the function.
        qCWarning(lcExperimentFile) << "experiment file not opened:" << e.what();
        return Result::failure(QString::fromUtf8(e.what()));
    }
}

ExperimentFile::Result ExperimentFile::add(const QByteArray &utf8) const
{
    try {
        // The rows stay in the tree here, because the conformity check and the column reader are
        // given nothing but the device half.
        const Halves halves = decode(utf8, false);
        const QString refusal = m_device.addExperimentConformErrMsg(*halves.device);
        if (!refusal.isEmpty()) {
            Result result = Result::failure(refusal);
            result.refused = true;
            return result;
        }
        JoinedColumns columns = m_device.readJoinedColumns(*halves.device);
        // With no new columns the join succeeds without changing anything, and the second file's
        // annotations are not taken over either.
        if (columns.newColumns.isEmpty())
            return {};
        // Read before the first commit, so that a throw here joins no columns, and before columns
        // is moved away, since it needs joinedIds.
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
    // Read back, such a file would show every value under another sensor.
    if (!m_device.experimentIsConsistent()) {
        qCWarning(lcExperimentFile) << "experiment not saved: its rows do not match its sensors";
        Result result = Result::failure(translate(QStringLiteral("Experiment_sensors_do_not_match_values")));
        result.refused = true;
        return result;
    }
    QString error;
    const auto content = utf8(&error);
    if (!content)
        return Result::failure(error);
    if (!SafeFile::write(path, *content, &error))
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
