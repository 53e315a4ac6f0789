// The upload of a program into the device's Python shell: a walk over the
// shell's prompts to ">>>", then paste mode ("===") and the program's lines.
// The shown percentage is the whole part of progress / total × 100, where total
// is the number of lines plus the cost of the walk to the prompt. A walk owns
// the percentage from its start to its end (CodingController::beginUpload):
// it stops at its next step once it no longer does, and every path out of it
// passes through WalkEnd.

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
#include <utility>

namespace brenlow {

namespace {

using namespace ShellWalk;

// How long an upload waits for a silent device to report that its shell has
// started (status event "34"), and how often it looks.
constexpr int kShellStartWaitMs = 15000;
constexpr int kShellStartPollMs = 100;

struct Upload {
    // The controller's number of this walk (CodingController::beginUpload).
    quint64 walk = 0;
    // The program as taken at the press: what Play may run once it is pasted.
    QString program;
    QStringList lines;
    int total = 0;
    int progress = 0;
    bool acknowledged = false;
    // Every line went into paste mode.
    bool pasted = false;

    // The walk still owns the upload: no link loss, no leaving of the page and
    // no later upload has ended it.
    bool live() const
    {
        auto *coding = Registry::find<CodingController>();
        return coding && coding->ownsUpload(walk);
    }
    void store() const
    {
        auto *coding = Registry::find<CodingController>();
        if (coding && coding->ownsUpload(walk))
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

// The one way out of an upload walk, whichever path it takes (pasted, a
// prompt that never came, a missing acknowledgement, Stop, a step refused):
// held by the walk's outermost coroutine, it puts the percentage back to -1
// and clears the receive buffers; a paste that went through leaves the program
// inserted. A walk that was ended from outside (the link lost, the page left,
// a later upload) has nothing to put back: what it would clear is no longer
// its own.
class WalkEnd {
public:
    explicit WalkEnd(UploadPtr upload) : m_upload(std::move(upload)) {}
    ~WalkEnd()
    {
        auto *coding = Registry::find<CodingController>();
        if (!coding)
            return;
        coding->uploadWalkStopped();
        if (!coding->ownsUpload(m_upload->walk))
            return;
        coding->endUpload(m_upload->walk);
        if (m_upload->pasted) {
            coding->setIsInsertedCode(true);
            coding->setInsertedProgram(m_upload->program);
            coding->setIsRunning(false);
        }
        clearBuffers();
    }
    WalkEnd(const WalkEnd &) = delete;
    WalkEnd &operator=(const WalkEnd &) = delete;

private:
    UploadPtr m_upload;
};

// An awaited step of an upload walk: the walk ends (WalkEnd puts everything
// back) when the step fails or when the walk no longer owns the upload, so a
// walk whose link has gone sends and shows nothing more.
#define WALK_OR(step, ended)                                                                                           \
    do {                                                                                                               \
        const bool walked_ = co_await (step);                                                                          \
        if (!walked_ || !upload->live())                                                                               \
            co_return ended;                                                                                           \
    } while (false)
#define WALK(step) WALK_OR(step, false)

// "type T" of an upload walk: text, 50 ms, Enter, 500 ms. The walk may lose
// the upload while the text goes out or waits its acknowledgement (a Stop,
// the page left, the link gone): its Enter then stays unsent, as every later
// key, so that only the walk that owns the shell writes to it. In the
// acknowledged variant only the Enter's acknowledgement counts.
QCoro::Task<bool> typeOwned(UploadPtr upload, QString text)
{
    if (upload->acknowledged) {
        [[maybe_unused]] const bool textOk = co_await CodingViewHeader::sendAscii_handshake(text);
    } else {
        CodingViewHeader::sendAscii(text);
    }
    WALK(pause(CodingViewHeader::delayToEnter));
    if (!upload->acknowledged) {
        WALK(key(&CodingViewHeader::sendEnter));
        co_return true;
    }
    const bool enterOk = co_await CodingViewHeader::sendEnter_handshake();
    WALK(pause(CodingViewHeader::delayCommand));
    co_return enterOk;
}

// How the wake-up of a silent shell ended.
enum class Wake { Prompt, Started, Ended };

QCoro::Task<bool> paste(UploadPtr upload);

// Asks a silent shell to start Python and waits for the device's report that
// it did: true when it came in time and the walk still owns the upload. Other
// waits for the report stay subscribed.
QCoro::Task<bool> shellStarted(UploadPtr upload)
{
    auto started = std::make_shared<bool>(false);
    const auto wait = MyApp::to().eventHandlerRunPython.once([started](const EventArgs &) { *started = true; });
    const bool sent = Helpers::writeValue(Command::frame(Command::RUN_PYTHON));
    for (int waited = 0; sent && !*started && upload->live() && waited < kShellStartWaitMs;
         waited += kShellStartPollMs)
        STEP_OR(pause(kShellStartPollMs), co_return false);
    if (auto *app = Registry::find<MyApp>())
        app->eventHandlerRunPython.remove(wait);
    co_return *started && upload->live();
}

// A silent shell is woken with Enter and two Ctrl-C; one that stays silent is
// asked to start Python (shellStarted).
QCoro::Task<Wake> wakeSilentShell(UploadPtr upload)
{
    upload->total += 100;
    WALK_OR(key(&CodingViewHeader::sendEnter), Wake::Ended);
    if (!upload->check(QString(), 20))
        co_return Wake::Prompt;
    WALK_OR(key(&CodingViewHeader::sendCtrlC), Wake::Ended);
    if (!upload->check(QString(), 10))
        co_return Wake::Prompt;
    WALK_OR(key(&CodingViewHeader::sendCtrlC), Wake::Ended);
    if (!upload->check(QString(), 10))
        co_return Wake::Prompt;
    const bool started = co_await shellStarted(upload);
    co_return started ? Wake::Started : Wake::Ended;
}

QCoro::Task<bool> continueAfterShellStarted(UploadPtr upload)
{
    const bool ack = upload->acknowledged;
    const auto enter = [ack] {
        return ack ? keyAck(&CodingViewHeader::sendEnter_handshake) : key(&CodingViewHeader::sendEnter);
    };
    const auto ctrlD = [ack] {
        return ack ? keyAck(&CodingViewHeader::sendCtrlD_handshake) : key(&CodingViewHeader::sendCtrlD);
    };
    const auto python = [upload] { return typeOwned(upload, QStringLiteral("python")); };

    WALK(enter());
    if (upload->check(QString(), 10)) {
        WALK(enter());
    }
    int step = 20;
    if (upload->check(QStringLiteral(">>>"), 10)) {
        WALK(ctrlD());
        if (!upload->check(QStringLiteral("msh >"), 10)) {
            WALK(ctrlD());
        }
        step = 10;
    }
    upload->add(step);
    if (!at(QStringLiteral("msh >")))
        co_return false;
    WALK(python());
    if (!upload->check(QStringLiteral(">>>"), 10)) {
        WALK(python());
    }
    if (!upload->check(QStringLiteral(">>>"), 10))
        co_return false;
    const bool pasted = co_await paste(upload);
    co_return pasted;
}

QCoro::Task<bool> paste(UploadPtr upload)
{
    if (upload->acknowledged) {
        WALK(keyAck(&CodingViewHeader::sendCtrlE_handshake));
        if (!at(QStringLiteral("==="))) {
            WALK(keyAck(&CodingViewHeader::sendCtrlE_handshake));
        }
    } else {
        WALK(key(&CodingViewHeader::sendCtrlE));
        if (!at(QStringLiteral("==="))) {
            WALK(key(&CodingViewHeader::sendCtrlE));
        }
    }
    if (!at(QStringLiteral("===")))
        co_return false;
    WALK(pause(70));
    // The empty piece after a final line feed is not a line.
    QStringList lines = upload->lines;
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : lines) {
        // A stop under way ends the paste before its next line in both
        // variants: after the stop has left paste mode, a line would run at
        // ">>>" as a statement of its own. So does a link that went.
        if (CodingController::to().stopInAction() || DeviceController::to().deviceId().isEmpty())
            co_return false;
        WALK(pause(70));
        if (upload->acknowledged) {
            if (!line.isEmpty()) {
                // A line too long for one coding message goes in pieces of
                // whole characters; only the last brings the carriage return.
                const QStringList pieces = CodingViewHeader::linePieces(line);
                for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
                    WALK(CodingViewHeader::sendAsciiPart_handshake(pieces[i]));
                WALK(CodingViewHeader::sendAscii_handshake(pieces.last()));
            }
            WALK(CodingViewHeader::sendEnter_handshake());
        } else {
            if (!line.isEmpty())
                CodingViewHeader::sendAscii(line);
            CodingViewHeader::sendEnter();
        }
        upload->add(1);
    }
    upload->pasted = true;
    co_return true;
}

UploadPtr prepare(const QString &program, bool acknowledged)
{
    auto upload = std::make_shared<Upload>();
    upload->program = program;
    upload->lines = program.split(QLatin1Char('\n'));
    upload->total = int(upload->lines.size());
    upload->acknowledged = acknowledged;
    auto &coding = CodingController::to();
    coding.setIsPythonMode(true);
    upload->walk = coding.beginUpload();
    coding.lastTerminalStatus.clear();
    CodingViewHeader::sendEnter();
    return upload;
}

// The timed keys from the shell's state `start` to ">>>"; false when the walk
// ended on the way.
QCoro::Task<bool> timedToPrompt(UploadPtr upload, QString start)
{
    using H = CodingViewHeader;
    if (start == QLatin1String("msh >") || start == QLatin1String(">>>")) {
        int step = 20;
        if (start == QLatin1String("msh >")) {
            upload->total += 30;
        } else {
            upload->total += 50;
            WALK(key(&H::sendCtrlD));
            if (!upload->check(QStringLiteral("msh >"), 20)) {
                WALK(key(&H::sendCtrlD));
            }
            if (!upload->check(QStringLiteral("msh >"), 10))
                co_return false;
            step = 10;
        }
        WALK(typeOwned(upload, QStringLiteral("python")));
        upload->add(step);
        if (!at(QStringLiteral(">>>"))) {
            WALK(typeOwned(upload, QStringLiteral("python")));
        }
    } else if (start == QLatin1String("===")) {
        upload->total += 30;
        WALK(key(&H::sendCtrlC));
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            WALK(key(&H::sendCtrlC));
        }
    } else if (start == QLatin1String("Running code")) {
        upload->total += 70;
        WALK(key(&H::sendCtrlC));
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            WALK(key(&H::sendCtrlC));
        }
        if (!upload->check(QStringLiteral(">>>"), 10))
            co_return false;
        WALK(key(&H::sendCtrlD));
        if (!upload->check(QStringLiteral("msh >"), 10)) {
            WALK(key(&H::sendCtrlD));
        }
        if (!upload->check(QStringLiteral("msh >"), 10))
            co_return false;
        H::sendAscii(QStringLiteral("python"));
        WALK(pause(30));
        WALK(key(&H::sendEnter));
        if (!upload->check(QStringLiteral(">>>"), 10)) {
            WALK(typeOwned(upload, QStringLiteral("python")));
        }
    } else {
        co_return false;
    }
    co_return true;
}

// The same with acknowledged keys: every one that goes unanswered ends the
// walk.
QCoro::Task<bool> acknowledgedToPrompt(UploadPtr upload, QString start)
{
    using H = CodingViewHeader;
    if (start == QLatin1String("msh >")) {
        upload->total += 30;
        WALK(typeOwned(upload, QStringLiteral("python")));
        upload->add(20);
        if (!at(QStringLiteral(">>>"))) {
            WALK(typeOwned(upload, QStringLiteral("python")));
        }
    } else if (start == QLatin1String(">>>")) {
        upload->total += 50;
        WALK(keyAck(&H::sendCtrlD_handshake));
        if (!upload->check(QStringLiteral("msh >"), 20)) {
            WALK(keyAck(&H::sendCtrlD_handshake));
        }
        if (!upload->check(QStringLiteral("msh >"), 10))
            co_return false;
        WALK(typeOwned(upload, QStringLiteral("python")));
        if (!upload->check(QStringLiteral(">>>"), 10)) {
            WALK(typeOwned(upload, QStringLiteral("python")));
        }
    } else if (start == QLatin1String("===")) {
        upload->total += 30;
        WALK(keyAck(&H::sendCtrlC_handshake));
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            WALK(keyAck(&H::sendCtrlC_handshake));
        }
    } else if (start == QLatin1String("Running code")) {
        upload->total += 70;
        WALK(keyAck(&H::sendCtrlC_handshake));
        if (!upload->check(QStringLiteral(">>>"), 20)) {
            WALK(keyAck(&H::sendCtrlC_handshake));
        }
        if (!upload->check(QStringLiteral(">>>"), 10))
            co_return false;
        WALK(keyAck(&H::sendCtrlD_handshake));
        if (!upload->check(QStringLiteral("msh >"), 10)) {
            WALK(keyAck(&H::sendCtrlD_handshake));
        }
        if (!upload->check(QStringLiteral("msh >"), 10))
            co_return false;
        WALK(H::sendAscii_handshake(QStringLiteral("python")));
        WALK(pause(30));
        WALK(keyAck(&H::sendEnter_handshake));
        if (!upload->check(QStringLiteral(">>>"), 10)) {
            WALK(typeOwned(upload, QStringLiteral("python")));
        }
    } else {
        co_return false;
    }
    co_return true;
}

// The walk to ">>>" and the paste; true when every line went. A silent shell
// is woken first, and one that had to start goes the started shell's way;
// any other goes from the state it shows.
QCoro::Task<bool> walk(UploadPtr upload)
{
    WALK(pause(CodingViewHeader::delayCommand));
    if (status().isEmpty()) {
        const Wake wake = co_await wakeSilentShell(upload);
        if (wake == Wake::Ended)
            co_return false;
        if (wake == Wake::Started) {
            const bool pasted = co_await continueAfterShellStarted(upload);
            co_return pasted;
        }
    }
    const QString start = status();
    if (upload->acknowledged) {
        WALK(acknowledgedToPrompt(upload, start));
    } else {
        WALK(timedToPrompt(upload, start));
    }
    if (!upload->check(QStringLiteral(">>>"), 10))
        co_return false;
    const bool pasted = co_await paste(upload);
    co_return pasted;
}

} // namespace

QCoro::Task<> CodingViewHeader::uploadCoding(QString program)
{
    const UploadPtr upload = prepare(program, false);
    const WalkEnd end(upload);
    [[maybe_unused]] const bool pasted = co_await walk(upload);
}

QCoro::Task<> CodingViewHeader::uploadCoding_v2(QString program)
{
    const UploadPtr upload = prepare(program, true);
    const WalkEnd end(upload);
    [[maybe_unused]] const bool pasted = co_await walk(upload);
}

} // namespace brenlow
