#pragma once

#include "datalogging/model/DataLoggingController.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace brenlow {

// The data-logging page's router of toolbar action texts: display switches,
// "clear", saving and opening experiment files (locally or through the
// Downloads folder), joining a second experiment, the download dialog and
// lesson plans, the spreadsheet export and printing (ExportActions). Texts are
// matched exactly; anything else does nothing.
namespace ToolbarActions {

// Runs one action to its end (dialog and file work, the pause after an open).
// page: "/Pdf" is pushed only while it is still the page on top.
QCoro::Task<> switchFunction(QString action, QPointer<QWidget> page);

// The name the save dialog suggests: a title in the recording form ("14:07:55,
// 13-12-2023") becomes the time stamp of `now` plus the extension (".json");
// any other title is suggested as it is, with "/" and control characters
// turned into "_" so that it never names another folder.
QString suggestedFileName(const QString &title, const QDateTime &now, const QString &extension);

// Documents/Corbanel/Brenlow/Science/<language>/Data, each level created when
// missing; none when the documents folder is unknown or cannot be created.
std::optional<QString> localSaveFolder();

// The steps after an experiment file opened (the last ones 300 ms later on the
// scheduler): the views start afresh, a manual-rate experiment shows columns.
QCoro::Task<> afterOpen();

// How long the snackbar of a failed file action is at most wide.
inline constexpr double kFailureMessageWidth = DataLoggingController::kFailureMessageWidth;

} // namespace ToolbarActions

} // namespace brenlow
