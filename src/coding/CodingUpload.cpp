// The upload of a program into the device's Python shell: a walk over the
// shell's prompts to ">>>", then paste mode ("===") and the program's lines.
// The shown percentage is the whole part of progress / total × 100, where total
// is the number of lines plus the cost of the walk to the prompt.

#include "CodingViewHeader.h"

#include "CodingController.h"
#include "ShellWalk.h"

#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"

#include <cmath>
#include <memory>

namespace brenlow {

namespace {

using namespace ShellWalk;

struct Upload {
    QStringList lines;
    int total = 0;
    int progress = 0;
    bool acknowledged = false;

    void store() const
    {
        if (auto *coding = Registry::find<CodingController>())
            coding->setUploadPercent(total > 0 ? int(std::floor(double(progress) / total * 100)) : 0);
    }
    void add(int n)
    {
        progress += n;
        store();
    }
    // "check S, +n": the progress moves on, then the prompt is tested.
    bool check(const QString &prompt, int n)
    {
        add(n);
        return at(prompt);
    }
};
using UploadPtr = std::shared_ptr<Upload>;

void uploadFailure()
{
    if (auto *coding = Registry::find<CodingController>())
        coding->setUploadPercent(-1);
    clearBuffers();
}

QCoro::Task<> paste(UploadPtr upload);
QCoro::Task<> continueAfterShellStarted(UploadPtr upload);

// A silent shell is woken with Enter and two Ctrl-C; one that stays silent is
// asked to start Python, and the upload goes on when the device reports it.
// True when a prompt has appeared.
QCoro::Task<bool> wakeSilentShell(UploadPtr upload)
{
    upload->total += 100;
    STEP_OR(key(&CodingViewHeader::sendEnter), co_return false);
    if (!upload->check(QString(), 20))
        co_return true;
    STEP_OR(key(&CodingViewHeader::sendCtrlC), co_return false);
    if (!upload->check(QString(), 10))
        co_return true;
    STEP_OR(key(&CodingViewHeader::sendCtrlC), co_return false);
    if (!upload->check(QString(), 10))
        co_return true;
    MyApp::to().eventHandlerRunPython.once([upload](const EventArgs &) { continueAfterShellStarted(upload); });
    Helpers::writeValue(Command::frame(Command::RUN_PYTHON));
    co_return false;
}

QCoro::Task<> continueAfterShellStarted(UploadPtr upload)
{
    const bool ack = upload->acknowledged;
    auto enter = [ack]() -> QCoro::Task<bool> {
        if (ack) {
            STEP_OR(keyAck(&CodingViewHeader::sendEnter_handshake), co_return false);
            co_return true;
        }
        STEP_OR(key(&CodingViewHeader::sendEnter), co_return false);
        co_return true;
    };
    auto ctrlD = [ack]() -> QCoro::Task<bool> {
        if (ack) {
            STEP_OR(keyAck(&CodingViewHeader::sendCtrlD_handshake), co_return false);
            co_return true;
        }
        STEP_OR(key(&CodingViewHeader::sendCtrlD), co_return false);
        co_return true;
    };
    auto python = [ack]() -> QCoro::Task<bool> {
        if (ack) {
            STEP_OR(typeAck(QStringLiteral("python"), false), co_return false);
            co_return true;
        }
        STEP_OR(type(QStringLiteral("python")), co_return false);
        co_return true;
    };

    STEP_OR(enter(), co_return uploadFailure());
    if (upload->check(QString(), 10)) {
        STEP_OR(enter(), co_return uploadFailure());
    }
    int step = 20;
    if (upload->check(QStringLiteral(">>>"), 10)) {
        STEP_OR(ctrlD(), co_return uploadFailure());
        if (!upload->check(QStringLiteral("msh >"), 10)) {
            STEP_OR(ctrlD(), co_return uploadFailure());
        }
        step = 10;
    }
    upload->add(step);
    if (!at(QStringLiteral("msh >")))
        co_return uploadFailure();
    STEP_OR(python(), co_return uploadFailure());
    if (!upload->check(QStringLiteral(">>>"), 10)) {
        STEP_OR(python(), co_return uploadFailure());
    }
    if (!upload->check(QStringLiteral(">>>"), 10))
        co_return uploadFailure();
    co_await paste(upload);
    clearBuffers();
}

QCoro::Task<> paste(UploadPtr upload)
{
    auto *coding = Registry::find<CodingController>();
    if (!coding)
        co_return;
    if (upload->acknowledged) {
        STEP_OR(keyAck(&CodingViewHeader::sendCtrlE_handshake), co_return uploadFailure());
        if (!at(QStringLiteral("==="))) {
            STEP_OR(keyAck(&CodingViewHeader::sendCtrlE_handshake), co_return uploadFailure());
        }
    } else {
        STEP_OR(key(&CodingViewHeader::sendCtrlE), co_return);
        if (!at(QStringLiteral("==="))) {
            STEP_OR(key(&CodingViewHeader::sendCtrlE), co_return);
        }
    }
    if (!at(QStringLiteral("===")))
        co_return uploadFailure();
    STEP_OR(pause(70), co_return);
    // The empty piece after a final line feed is not a line.
    QStringList lines = upload->lines;
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : lines) {
        // A stop under way ends the paste before its next line in both
        // variants: after the stop has left paste mode, a line would run at
        // ">>>" as a statement of its own. So does a link that went.
        if (CodingController::to().stopInAction() || DeviceController::to().deviceId().isEmpty())
            co_return uploadFailure();
        STEP_OR(pause(70), co_return);
        if (upload->acknowledged) {
            if (!line.isEmpty()) {
                STEP_OR(CodingViewHeader::sendAscii_handshake(line), co_return uploadFailure());
            }
            STEP_OR(CodingViewHeader::sendEnter_handshake(), co_return uploadFailure());
        } else {
            if (!line.isEmpty())
                CodingViewHeader::sendAscii(line);
            CodingViewHeader::sendEnter();
        }
        upload->add(1);
    }
    auto &done = CodingController::to();
    done.setUploadPercent(-1);
    done.setIsInsertedCode(true);
    done.setIsRunning(false);
    clearBuffers();
}

UploadPtr prepare(const QString &program, bool acknowledged)
{
    auto upload = std::make_shared<Upload>();
    upload->lines = program.split(QLatin1Char('\n'));
    upload->total = int(upload->lines.size());
    upload->acknowledged = acknowledged;
    auto &coding = CodingController::to();
    coding.setIsPythonMode(true);
    coding.setUploadPercent(0);
    CodingController::to().lastTerminalStatus.clear();
    CodingViewHeader::sendEnter();
    return upload;
}

} // namespace

QCoro::Task<> CodingViewHeader::uploadCoding(QString program)
{
    UploadPtr upload = prepare(program, false);
    STEP_OR(pause(delayCommand), co_return);
    if (status().isEmpty()) {
        STEP_OR(wakeSilentShell(upload), co_return);
    }
    const QString start = status();
    if (start == QLatin1String("msh >") || start == QLatin1String(">>>")) {
        int step = 20;
        if (start == QLatin1String("msh >")) {
            upload->total += 30;
        } else {
            upload->total += 50;
            STEP_OR(key(&sendCtrlD), co_return);
            if (!upload->check(QStringLiteral("msh >"), 20)) {
                STEP_OR(key(&sendCtrlD), co_return);
            }
            if (!upload->check(QStringLiteral("msh >"), 10))
                co_return uploadFailure();
            step = 10;
        }
        STEP_OR(type(QStringLiteral("python")), co_return);
        upload->add(step);
        if (!at(QStringLiteral(">>>"))) {
            STEP_OR(type(QStringLiteral("python")), co_return);
        }
    } else if (start == QLatin1String("===")) {
        upload->total += 30;
        STEP_OR(key(&sendCtrlC), co_return);
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            STEP_OR(key(&sendCtrlC), co_return);
        }
    } else if (start == QLatin1String("Running code")) {
        upload->total += 70;
        STEP_OR(key(&sendCtrlC), co_return);
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            STEP_OR(key(&sendCtrlC), co_return);
        }
        if (!upload->check(QStringLiteral(">>>"), 10))
            co_return uploadFailure();
        STEP_OR(key(&sendCtrlD), co_return);
        if (!upload->check(QStringLiteral("msh >"), 10)) {
            STEP_OR(key(&sendCtrlD), co_return);
        }
        if (!upload->check(QStringLiteral("msh >"), 10))
            co_return uploadFailure();
        sendAscii(QStringLiteral("python"));
        STEP_OR(pause(30), co_return);
        STEP_OR(key(&sendEnter), co_return);
        if (!upload->check(QStringLiteral(">>>"), 10)) {
            STEP_OR(type(QStringLiteral("python")), co_return);
        }
    } else {
        co_return uploadFailure();
    }
    if (!upload->check(QStringLiteral(">>>"), 10))
        co_return uploadFailure();
    co_await paste(upload);
}

QCoro::Task<> CodingViewHeader::uploadCoding_v2(QString program)
{
    // Each line travels in one coding message: a longer one could never be
    // sent, so such a program is refused before anything goes out.
    const QStringList lines = program.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxCodingLine) {
            if (auto *coding = Registry::find<CodingController>())
                coding->showMsg(QStringLiteral("Line %1 is too long to upload: %2 characters, at most %3."),
                                {QString::number(i + 1), QString::number(lines[i].size()),
                                 QString::number(kMaxCodingLine)});
            co_return;
        }
    }
    UploadPtr upload = prepare(program, true);
    STEP_OR(pause(delayCommand), co_return);
    if (status().isEmpty()) {
        STEP_OR(wakeSilentShell(upload), co_return);
    }
    const QString start = status();
    // Every acknowledged key that goes unanswered ends the upload.
    if (start == QLatin1String("msh >")) {
        upload->total += 30;
        STEP_OR(typeAck(QStringLiteral("python"), false), co_return uploadFailure());
        upload->add(20);
        if (!at(QStringLiteral(">>>"))) {
            STEP_OR(typeAck(QStringLiteral("python"), false), co_return uploadFailure());
        }
    } else if (start == QLatin1String(">>>")) {
        upload->total += 50;
        STEP_OR(keyAck(&sendCtrlD_handshake), co_return uploadFailure());
        if (!upload->check(QStringLiteral("msh >"), 20)) {
            STEP_OR(keyAck(&sendCtrlD_handshake), co_return uploadFailure());
        }
        if (!upload->check(QStringLiteral("msh >"), 10))
            co_return uploadFailure();
        STEP_OR(typeAck(QStringLiteral("python"), false), co_return uploadFailure());
        if (!upload->check(QStringLiteral(">>>"), 10)) {
            STEP_OR(typeAck(QStringLiteral("python"), false), co_return uploadFailure());
        }
    } else if (start == QLatin1String("===")) {
        upload->total += 30;
        STEP_OR(keyAck(&sendCtrlC_handshake), co_return uploadFailure());
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            STEP_OR(keyAck(&sendCtrlC_handshake), co_return uploadFailure());
        }
    } else if (start == QLatin1String("Running code")) {
        upload->total += 70;
        STEP_OR(keyAck(&sendCtrlC_handshake), co_return uploadFailure());
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            STEP_OR(keyAck(&sendCtrlC_handshake), co_return uploadFailure());
        }
        if (!upload->check(QStringLiteral(">>>"), 10))
            co_return uploadFailure();
        STEP_OR(keyAck(&sendCtrlD_handshake), co_return uploadFailure());
        if (!upload->check(QStringLiteral("msh >"), 10)) {
            STEP_OR(keyAck(&sendCtrlD_handshake), co_return uploadFailure());
        }
        if (!upload->check(QStringLiteral("msh >"), 10))
            co_return uploadFailure();
        STEP_OR(sendAscii_handshake(QStringLiteral("python")), co_return uploadFailure());
        STEP_OR(pause(30), co_return);
        STEP_OR(keyAck(&sendEnter_handshake), co_return uploadFailure());
        if (!upload->check(QStringLiteral(">>>"), 10)) {
            STEP_OR(typeAck(QStringLiteral("python"), false), co_return uploadFailure());
        }
        if (!upload->check(QStringLiteral(">>>"), 10))
            co_return uploadFailure();
        co_await paste(upload);
        co_return;
    } else {
        co_return uploadFailure();
    }
    // The final check.
    if (!upload->check(QStringLiteral(">>>"), 10))
        co_return uploadFailure();
    co_await paste(upload);
}

} // namespace brenlow
