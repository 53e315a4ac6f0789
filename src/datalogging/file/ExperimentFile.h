#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brenlow {

class DataLoggingController;
class DeviceController;

// Experiment files (.json, one line): the data-logging half and the device half
// side by side. Saving builds the whole text before the file is touched; opening
// reads both halves into staging records and changes the experiment only when the
// whole file is good, so a file that fails anywhere leaves samples, annotations
// and unit settings as they were.
class ExperimentFile {
public:
    struct Result {
        bool ok = true;
        // Why not: a format error, a write failure, or the text to show when a
        // second experiment does not fit the open one.
        QString message;
        // Refused for what the data is, not for a fault: a second experiment that
        // does not fit the open one, or an experiment whose rows do not match its
        // sensors. The message is the text to show as it is.
        bool refused = false;
        static Result failure(QString message) { return Result{false, std::move(message)}; }
    };

    ExperimentFile(DeviceController &device, DataLoggingController &dataLogging);

    // The file's text; none (error set) when a value has no JSON form.
    std::optional<QString> text(QString *error = nullptr) const;
    // The same in UTF-8, as it is saved.
    std::optional<QByteArray> utf8(QString *error = nullptr) const;
    // Opens the experiment of a file's text: device half first (its catalogue and
    // ids read the prediction rows), then units, device half and data-logging half
    // are applied in that order.
    Result open(const QByteArray &utf8) const;
    // Joins a second experiment as extra columns after the conformity checks.
    Result add(const QByteArray &utf8) const;

    // The same on files: saving replaces the file atomically and reports a failed
    // write; an experiment whose rows do not match its sensors is not written.
    Result save(const QString &path) const;
    Result openFile(const QString &path) const;
    Result addFile(const QString &path) const;

private:
    DeviceController &m_device;
    DataLoggingController &m_dataLogging;
};

} // namespace brenlow
