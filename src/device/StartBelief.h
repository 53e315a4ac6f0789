#pragma once

#include "core/Scheduler.h"

#include <QString>

#include <optional>

namespace brenlow {

class DeviceController;

// What the application believes of Record's start: asked (its set-up and
// start given), written, then taken or refused.
//
// The experiment on screen stays whole until the device takes the start: a
// status that says it records is the user's run, which then replaces the
// experiment (DeviceController::deviceRunIsShown). Only the answer to a
// request written after the start can say that the device did not take it,
// and replies carry nothing that names their request: on a slow link the
// answer to a set-up asked twice, or to a status asked before Record, comes
// after the start went out and reports the device idle as it was then. So a
// status of another mode never ends the start by itself. It makes the walk ask
// the status (the check); the answer to that check says the start was refused.
// The check's answer is the first status read once every answer still owed to
// the walk's own set-up and start writes (resends included) has been read; a
// status that comes while one is still owed is an earlier request's, and the
// check is asked again if none is on its way any more (a lost reply made the
// count run ahead).
//
// A start still unanswered after its resends is not refused either: nothing
// came for their whole span, so no earlier answer is still owed, and the check
// is asked; a late answer that says the device records makes the run the
// page's own. The start ends without the device taking it, said ("the device
// did not start", unless a full memory refused it, said already), when it
// cannot be written, when the check's answer reports another mode, when the
// check goes unanswered too, or when the link ends. A run the device starts
// later is then a run of its own (DeviceRun).
//
// Any valid frame ends the response timer's wait (a sample, a reply nobody
// asked for), so the resends may stop, and their giving up never come, while
// the start's own answer, or the check's, is lost. The start's wait and the
// check's each have a limit of their own, kAnswerLimitMs from their write
// (the resends' whole span and a period more, so that an answer to a resend
// still counts; a reply whose text is still coming is waited for): an
// unanswered start is then checked, an unanswered check ends the start, said,
// as after their resends.
class StartBelief {
public:
    static constexpr int kAnswerLimitMs = 2800;

    explicit StartBelief(DeviceController &device) : m_device(device) {}
    ~StartBelief();
    StartBelief(const StartBelief &) = delete;
    StartBelief &operator=(const StartBelief &) = delete;

    // Record gave its set-up (if any) and start: true when this begins a walk.
    // While one is awaited it is the only one (false): the press sends nothing.
    bool asked();
    // The start's turn came: written, or never to be (no device, link gone).
    void startWritten(bool written);
    // A frame went to the link, resends included: the walk's set-up and start
    // each owe it an answer.
    void requestWritten(const QString &text);
    // The response timer gave up on `text` after its resends.
    void unanswered(const QString &text);
    // A status of main mode `mode` was read. True when it takes the start
    // (the device records Record's run).
    bool statusRead(const QString &mode);
    // The link ended: a start still awaited is over, said.
    void linkEnded();

    // From Record until the start is taken or over, on every path out
    // (taken, refused, unanswered, link gone). Each change of it emits
    // DeviceController::startAwaitedChanged: Record shows it busy meanwhile.
    bool awaited() const { return m_stage != Stage::None; }
    // When the start of the walk last taken or awaited was first written (the
    // time of day, UTC, in ms since the epoch, as the device's own clock runs):
    // the earliest its run can have begun.
    std::optional<qint64> startWrittenAtMs() const { return m_startWrittenAtMs; }

private:
    enum class Stage { None, Asked, Written, Checking };
    void setStage(Stage stage);
    void askCheck();
    void checkWritten(int walk, bool written);
    void ended();
    // The limit of the wait for the start's answer, or the check's, from now.
    void armLimit(int ms = kAnswerLimitMs);
    void cancelLimit();
    void limitReached(int walk);

    DeviceController &m_device;
    Stage m_stage = Stage::None;
    // Answers still owed to the walk's set-up and start writes.
    int m_owed = 0;
    // The check went to the link (its answer may come from now on).
    bool m_checkWritten = false;
    // A full memory refused a start during this walk: that is said already.
    bool m_memoryFull = false;
    // Tells a callback of an earlier walk from one of this walk.
    int m_walk = 0;
    std::optional<qint64> m_startWrittenAtMs;
    Scheduler::TimerId m_limit = Scheduler::kNoTimer;
};

} // namespace brenlow
