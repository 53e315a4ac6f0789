#pragma once

#include "device/ResponseTimer.h"
#include "device/SendPath.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brenlow {

struct IfObject;
struct ThenObject;

// The rule commands of the Control screen, callable without the screen: Play
// writes the if rows (0x66), waits for the device's echo, writes the then rows
// (0x67), waits for that echo and starts the rule (0x6A); Stop sends 0x6B.
// The whole rule is checked before the first frame: a check that fails shows
// its note through ControlController::showMsg and sends nothing; an echo that differs ends the upload quietly, and an
// echo that never comes ends it with a note once the command's resends are over.
class ControlView {
public:
    // How long an upload waits for an echo: until the response timer, which
    // resends the command, gives up on it.
    static constexpr int kEchoTimeoutMs = (ResponseTimer::kMaxResends + 1) * Helpers::kDefaultResponseTimerMs;

    // The Play button: forgets earlier echoes and starts the upload.
    static void play();
    static QCoro::Task<> writeSensorsConditions();
    static QCoro::Task<> writeOutputs();
    static void start();
    static void stop();

    // Operator (none gives "a0") → wire code; "Error: Condition not exist" for any other text.
    static QString getHexFromConditionIfStr(const std::optional<QString> &condition);
    // Translated output → "B", "C" or "D"; "Error: output not exist" for any other text.
    static QString getHexFromChosenOutput(const QString &output);
    // Translated output and condition → low digit of the row byte; "Error: output not exist" otherwise.
    static QString getHexFromConditionThenStr(const QString &output, const QString &condition);

    // The payloads (LEN and rows, no header, no checksum) of the two write
    // commands; none when a row cannot be expressed on the wire.
    static std::optional<QString> conditionsPayload();
    static std::optional<QString> outputsPayload();
    // Why the then rows cannot be sent ("Fill all data", "The conditions are
    // not valid"), or none.
    static std::optional<QString> outputsProblem();
};

} // namespace brenlow
