#include "StartBelief.h"

#include "DeviceController.h"
#include "ResponseTimer.h"
#include "SendPath.h"

#include "core/Registry.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStart, "brenlow.device.start")

namespace brenlow {

namespace {

bool isRequest(const QString &text, quint8 opcode)
{
    return text.startsWith(Command::prefix(opcode), Qt::CaseInsensitive);
}

bool memoryFullSaid(const DeviceController &device)
{
    return device.stopExperimentMsg() == translate(QStringLiteral("Memory_full"));
}

static_assert(StartBelief::kAnswerLimitMs == (ResponseTimer::kMaxResends + 2) * ResponseTimer::kDefaultPeriodMs);

} // namespace

StartBelief::~StartBelief() { cancelLimit(); }

bool StartBelief::asked()
{
    // A walk under way keeps its own count: a second walk beside it would send
    // its set-up after the first start, to a device that may record by then.
    if (awaited())
        return false;
    setStage(Stage::Asked);
    m_owed = 0;
    m_checkWritten = false;
    m_memoryFull = false;
    m_startWrittenAtMs.reset();
    ++m_walk;
    return true;
}

void StartBelief::setStage(Stage stage)
{
    // Each wait has its own limit, armed when its request is written.
    cancelLimit();
    const bool before = awaited();
    m_stage = stage;
    if (before != awaited())
        emit m_device.startAwaitedChanged();
}

void StartBelief::startWritten(bool written)
{
    if (m_stage != Stage::Asked)
        return;
    if (!written) {
        ended();
        return;
    }
    setStage(Stage::Written);
    if (auto *scheduler = Registry::find<Scheduler>())
        m_startWrittenAtMs = scheduler->currentDateTimeUtc().toMSecsSinceEpoch();
    armLimit();
}

void StartBelief::requestWritten(const QString &text)
{
    if (m_stage != Stage::None
        && (isRequest(text, Command::SETUP_RECORDING) || isRequest(text, Command::START_LOGGING)))
        ++m_owed;
}

void StartBelief::unanswered(const QString &text)
{
    if (m_stage == Stage::None)
        return;
    // Nothing came for the resends' whole span: no earlier answer is still on its way.
    m_owed = 0;
    if (m_stage == Stage::Written && isRequest(text, Command::START_LOGGING)) {
        qCInfo(lcStart) << "Record's start unanswered after its resends; the status is asked";
        askCheck();
    } else if (m_stage == Stage::Checking && m_checkWritten && isRequest(text, Command::GET_STATUS)) {
        qCInfo(lcStart) << "the status asked after Record's start went unanswered too";
        ended();
    }
}

bool StartBelief::statusRead(const QString &mode)
{
    if (m_stage == Stage::None)
        return false;
    const bool earlier = m_owed > 0;
    if (earlier)
        --m_owed;
    if (mode == QLatin1String("01")) {
        setStage(Stage::None);
        return true;
    }
    // Before the start went out: the set-up's answer, or an earlier request's.
    if (m_stage == Stage::Asked)
        return false;
    if (memoryFullSaid(m_device))
        m_memoryFull = true;
    if (m_stage == Stage::Checking && m_checkWritten && !earlier) {
        qCInfo(lcStart) << "the status asked after Record's start reports mode" << mode;
        ended();
        return false;
    }
    askCheck();
    return false;
}

void StartBelief::linkEnded()
{
    if (m_stage != Stage::None)
        ended();
}

void StartBelief::askCheck()
{
    setStage(Stage::Checking);
    const QString request = Command::frame(Command::GET_STATUS);
    qCInfo(lcStart).noquote() << "whether the device took Record's start, asking: " + request;
    // A status already waiting its turn is this one: the queue keeps one, and
    // tells both callers.
    Helpers::writeInTurn({request, Helpers::kDefaultResponseTimerMs, false,
                          [this, walk = m_walk](bool written) { checkWritten(walk, written); }});
}

void StartBelief::checkWritten(int walk, bool written)
{
    if (walk != m_walk || m_stage != Stage::Checking)
        return;
    if (!written) {
        ended();
        return;
    }
    m_checkWritten = true;
    armLimit();
}

void StartBelief::armLimit(int ms)
{
    cancelLimit();
    auto *scheduler = Registry::find<Scheduler>();
    if (!scheduler)
        return;
    m_limit = scheduler->after(ms, [this, walk = m_walk] {
        m_limit = Scheduler::kNoTimer;
        limitReached(walk);
    });
}

void StartBelief::cancelLimit()
{
    if (m_limit == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_limit);
    m_limit = Scheduler::kNoTimer;
}

void StartBelief::limitReached(int walk)
{
    if (walk != m_walk)
        return;
    // A reply still coming may be the answer: it is waited for.
    auto *parser = Registry::find<ResponseParser>();
    if (const int wait = parser ? parser->msUntilQuiet(ResponseTimer::kDefaultPeriodMs) : 0; wait > 0) {
        armLimit(wait);
        return;
    }
    if (m_stage == Stage::Written) {
        qCInfo(lcStart) << "Record's start unanswered within its limit (its resends ended early); the status is asked";
        // No answer began for the limit's whole span: none still owed is on its way.
        m_owed = 0;
        askCheck();
    } else if (m_stage == Stage::Checking && m_checkWritten) {
        qCInfo(lcStart) << "the status asked after Record's start unanswered within its limit";
        ended();
    }
}

void StartBelief::ended()
{
    setStage(Stage::None);
    qCInfo(lcStart) << "the device did not take Record's start; the experiment on screen stays";
    // A full memory that refused it is said already, on whatever page is shown.
    if (m_memoryFull || memoryFullSaid(m_device))
        return;
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->showMsg(translate(QStringLiteral("Device_did_not_start")));
}

} // namespace brenlow
