#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcService)

namespace brenlow {

// One command button of the developer page. The page and its test both walk
// this table, so a button does exactly what its row says.
struct ManagementCommand {
    QString label;
    // The button group (0 to 3) it is shown in.
    int group = 0;
    // Runs first (may be empty).
    std::function<void()> before;
    // The frame text before its checksum; none when there is nothing to send.
    std::function<std::optional<QString>()> frameText;
    // The response timer resends the frame until any reply arrives.
    bool responseTimer = true;
    // Logged with the whole frame text; empty for no line.
    QString debugText;
    // Runs after the line is logged, before the frame is sent (may be empty).
    std::function<void()> afterLog;
};

// The buttons of the four groups, in order.
const std::vector<ManagementCommand> &managementCommands();

// The command field's own button: sends the typed text as it stands, with its
// checksum.
ManagementCommand typedCommand(const QString &text);

// Why a button sent nothing ("" when it was sent, or handed to a link that
// was not connected: the send path fails quietly then).
QString runManagementCommand(const ManagementCommand &command);

// The diagnostic prints: each line a label and a value, to lcService.
void printDeviceData();
void printFullSensorsId();
void printSensorsId();
void printOnlineData();
void printExperimentsInfo();

} // namespace brenlow
