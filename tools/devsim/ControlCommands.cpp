/*
 * Turns one line of text into one action on the simulated device and one line of answer. The line
 * is split into words, the first word picks a branch, and that branch parses its arguments in full
 * before it touches the device. Some branches write switches that later replies consult, some
 * drive a subsystem such as recording, stored experiments or the shell, and others only read
 * counters and state back. No state is kept here between lines: what a command changes lives in
 * the device, so the order in which commands arrive matters just as it does there.
 */
#include "ControlCommands.h"

#include "AnimationMemorySubsystem.h"

#include "ControlRulesSubsystem.h"
#include "DeviceSimulator.h"
#include "RecordingSubsystem.h"
#include "StoredExperimentsSubsystem.h"
#include "SensorSignals.h"
#include "ShellSubsystem.h"

#include "core/Hex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTimeZone>

namespace brenlow::devsim {

namespace {

// Without data the answer is the bare word, with no trailing space, so a client can compare it
// with "ok" exactly.
QString ok(const QString &data = QString())
{
    return data.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + data;
}

QString error(const QString &reason)
{
    return QStringLiteral("error ") + reason;
}

// The optional count argument: 1 when absent.
std::optional<int> countArgument(const QStringList &words)
{
    // The list still holds the command itself: "drop" has one word and gives 1, "drop 3" has two
    // and gives 3, and "drop 3 4" gives nothing, which the caller turns into its own error.
    if (words.size() == 1)
        return 1;
    if (words.size() != 2)
        return std::nullopt;
    bool good = false;
    const int n = words[1].toInt(&good);
    // toInt clears good for text that is no number and for one too large for an int. Zero passes,
    // since it cancels a count.
    if (!good || n < 0)
        return std::nullopt;
    return n;
}

// An empty result means neither word was given. Callers must test that first and then dereference,
// because a plain test of the optional is also true for "off".
std::optional<bool> onOff(const QString &word)
{
    if (word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("off"))
        return false;
    return std::nullopt;
}

} // namespace

// The device is held by reference and must outlive this object. Either callback may be empty;
// execute tests them before calling.
ControlCommands::ControlCommands(DeviceSimulator &device, std::function<void()> unplug, std::function<void()> quit)
    : m_device(device), m_unplug(std::move(unplug)), m_quit(std::move(quit))
{
}

// The branches are tried from top to bottom and the first that matches returns. Some conditions
// also include the number of words, so a known command with extra words can run through to the
// last line and be answered as unknown.
QString ControlCommands::execute(const QString &line)
{
    // simplified() trims the line and turns each run of white space into one space, so no argument
    // can contain a space. SkipEmptyParts makes a blank line an empty list instead of a list with
    // one empty word, which the next test relies on.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return error(QStringLiteral("empty command"));
    const QString &command = words[0];
    FaultSwitches &faults = m_device.faults();

    // These five differ only in the field they set, so the table pairs each name with a pointer to
    // its member. A new counted switch needs one row here, as long as its field is an int.
    const std::pair<const char *, int FaultSwitches::*> counted[] = {
        {"drop", &FaultSwitches::drop},
        {"corrupt", &FaultSwitches::corrupt},
        {"truncate", &FaultSwitches::truncate},
        {"garbage", &FaultSwitches::garbage},
        {"twice", &FaultSwitches::twice},
    };
    for (const auto &[name, field] : counted) {
        if (command == QLatin1String(name)) {
            const auto n = countArgument(words);
            if (!n)
                return error(command + QStringLiteral(" takes an optional count"));
            // The count replaces what was left of an earlier one and does not add to it: "drop 3"
            // followed by "drop 1" leaves 1.
            faults.*field = *n;
            return ok();
        }
    }
    if (command == QLatin1String("split")) {
        const auto on = words.size() >= 2 ? onOff(words[1]) : std::nullopt;
        // A gap makes sense only with "on": "split on 20" passes, while "split off 20" has three
        // words and is refused.
        if (!on || words.size() > 3 || (!*on && words.size() > 2))
            return error(QStringLiteral("split takes on [GAP_MS] or off"));
        if (words.size() == 3) {
            bool good = false;
            const int gap = words[2].toInt(&good);
            if (!good || gap < 0)
                return error(QStringLiteral("the split gap is a number of milliseconds"));
            // The gap is written only when one is given and valid; a bare "split on" leaves
            // splitGapMs as it stands. A bad gap has returned by now with neither field changed.
            faults.splitGapMs = gap;
        }
        faults.split = *on;
        return ok();
    }
    if (command == QLatin1String("pause")) {
        bool good = false;
        // With a wrong number of words good stays false, so the one test below covers a missing,
        // surplus, malformed or negative argument.
        const int ms = words.size() == 2 ? words[1].toInt(&good) : -1;
        if (!good || ms < 0)
            return error(QStringLiteral("pause takes a number of milliseconds"));
        m_device.pauseReplies(ms);
        return ok();
    }
    if (command == QLatin1String("silent")) {
        const auto on = words.size() == 2 ? onOff(words[1]) : std::nullopt;
        if (!on)
            return error(QStringLiteral("silent takes on or off"));
        faults.silent = *on;
        return ok();
    }
    if (command == QLatin1String("only")) {
        if (words.size() == 2 && words[1] == QLatin1String("all")) {
            // -1 stands for every opcode. It cannot clash with a real one, as those are stored as
            // 0 to 255.
            faults.onlyOpcode = -1;
            return ok();
        }
        const auto opcode = words.size() == 2 ? Hex::decode(words[1]) : std::nullopt;
        if (!opcode || opcode->size() != 1)
            return error(QStringLiteral("only takes an opcode as two hex digits, or all"));
        // The bytes are chars, which are signed on many platforms. Without the cast to quint8,
        // opcode ff would be stored there as -1 and mean "all".
        faults.onlyOpcode = quint8(opcode->at(0));
        return ok();
    }
    if (command == QLatin1String("clear")) {
        faults.clear();
        return ok();
    }
    if (command == QLatin1String("set")) {
        if (words.size() != 3)
            return error(QStringLiteral("set takes a key and a value"));
        QString why;
        // On failure the reason comes from the state itself, which knows the keys, and is passed
        // on as the answer.
        if (!m_device.state().set(words[1], words[2], &why))
            return error(why);
        // The mode says whether the device records: it records, or stops.
        if (words[1] == QLatin1String("mode")) {
            // The state has already taken the new value, so the test reads the parsed mode and not
            // the text of the command. The isRecording check below keeps a change between two
            // other modes from dropping a run that does not exist.
            if (m_device.state().mainMode == 0x01)
                m_device.recording().takeUp(0);
            else if (m_device.recording().isRecording())
                m_device.recording().drop();
        }
        return ok();
    }
    if (command == QLatin1String("raw")) {
        bool good = false;
        const int id = words.size() == 3 ? words[1].toInt(&good) : 0;
        // The range is checked before the casts below, where 256 would wrap round to 0 and address
        // another sensor. The test also guarantees three words, so words[2] can be read from here
        // on.
        if (!good || id < 1 || id > 255)
            return error(QStringLiteral("raw takes a sensor id and hex digits or auto"));
        if (words[2] == QLatin1String("auto")) {
            m_device.state().pinnedRaw.erase(quint8(id));
            return ok();
        }
        const auto bytes = Hex::decode(words[2]);
        // A pinned reading must have exactly the length this sensor's reading has; the error names
        // that length so the sender can correct the digits.
        if (!bytes || bytes->size() != SensorSignals::readingBytes(quint8(id)))
            return error(QStringLiteral("sensor %1 reads %2 bytes").arg(id).arg(SensorSignals::readingBytes(quint8(id))));
        m_device.state().pinnedRaw[quint8(id)] = *bytes;
        return ok();
    }
    if (command == QLatin1String("record") && words.size() <= 2) {
        // Here good starts out true, unlike in the other branches, because a bare "record" is
        // valid and never reaches toInt.
        bool good = true;
        const int taken = words.size() == 2 ? words[1].toInt(&good) : 0;
        if (!good || taken < 0 || taken > 0xffff)
            return error(QStringLiteral("record takes the number of samples already taken"));
        // A run in progress is refused before anything is started, so a second "record" leaves the
        // first run alone.
        if (m_device.recording().isRecording())
            return error(QStringLiteral("the device is recording"));
        // None taken: the device's own button starts a run now, and the device
        // says so. Some taken: a run already going (a cable plugged mid-run).
        if (taken == 0) {
            if (!m_device.recording().startOnDevice())
                return error(QStringLiteral("the memory is full"));
        } else {
            m_device.recording().takeUp(taken);
        }
        return ok();
    }
    if (command == QLatin1String("stop") && words.size() == 1) {
        if (!m_device.recording().stopOnDevice())
            return error(QStringLiteral("the device is not recording"));
        return ok();
    }
    if (command == QLatin1String("runloss")) {
        const bool first = words.size() == 3 && words[1] == QLatin1String("first");
        const bool last = words.size() == 3 && words[1] == QLatin1String("last");
        bool good = false;
        // The -1 is only a placeholder for a wrong word count; first and last are then both false
        // and the test refuses the command.
        const int n = words.size() == 3 ? words[2].toInt(&good) : -1;
        if ((!first && !last) || !good || n < 0)
            return error(QStringLiteral("runloss takes first or last and a count"));
        RecordingSubsystem &recording = m_device.recording();
        // loseEdges sets both ends in one call, so the current value of the end not named is
        // handed back to it. With 3 still set for the first end, "runloss last 2" calls
        // loseEdges(3, 2).
        recording.loseEdges(first ? n : recording.edgesToLoseFirst(), last ? n : recording.edgesToLoseLast());
        return ok();
    }
    if (command == QLatin1String("sample")) {
        const auto n = countArgument(words);
        if (!n)
            return error(QStringLiteral("sample takes a count"));
        // The loop ends at the first sample refused, and those taken before it stay taken: if the
        // third of "sample 5" is refused, two were taken and the answer is an error. "sample 0"
        // answers ok even with no run going, since nothing is asked of the recording.
        for (int i = 0; i < *n; ++i)
            if (!m_device.recording().takeSample())
                return error(QStringLiteral("the device is not recording"));
        return ok();
    }
    if (command == QLatin1String("steady")) {
        const auto on = words.size() == 2 ? onOff(words[1]) : std::nullopt;
        if (!on)
            return error(QStringLiteral("steady takes on or off"));
        m_device.state().steady = *on;
        return ok();
    }
    if (command == QLatin1String("hold")) {
        // "off" releases the holds on every opcode at once; there is no form that releases a
        // single one.
        if (words.size() == 2 && words[1] == QLatin1String("off")) {
            m_device.releaseHolds();
            return ok();
        }
        const auto opcode = words.size() == 3 ? Hex::decode(words[1]) : std::nullopt;
        bool good = false;
        const int taken = words.size() == 3 ? words[2].toInt(&good) : -1;
        // A count of 0 is allowed and means that the very next frame with this opcode is already
        // lost.
        if (!opcode || opcode->size() != 1 || !good || taken < 0)
            return error(QStringLiteral("hold takes an opcode (two hex digits) and a count, or off"));
        m_device.hold(quint8(opcode->at(0)), taken);
        return ok();
    }
    if (command == QLatin1String("fast")) {
        const auto on = words.size() == 2 ? onOff(words[1]) : std::nullopt;
        if (!on)
            return error(QStringLiteral("fast takes on or off"));
        m_device.recording().setFast(*on);
        return ok();
    }
    if (command == QLatin1String("store")) {
        if (words.size() != 4 && words.size() != 5)
            return error(QStringLiteral("store takes sensor ids, a rate code, a number of samples and an optional date"));
        std::vector<quint8> ids;
        // Empty parts are skipped, so "1,,2" gives the ids 1 and 2. One bad id refuses the whole
        // command before anything is stored.
        for (const QString &part : words[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool good = false;
            const int id = part.toInt(&good);
            if (!good || id < 1 || id > 255)
                return error(QStringLiteral("sensor ids are numbers from 1 to 255"));
            ids.push_back(quint8(id));
        }
        const auto rate = Hex::decode(words[2]);
        if (!rate || rate->size() != 1)
            return error(QStringLiteral("the rate code is two hex digits"));
        bool good = false;
        const int samples = words[3].toInt(&good);
        if (!good)
            return error(QStringLiteral("the number of samples is a number"));
        std::optional<QDateTime> date;
        if (words.size() == 5) {
            // Text without an offset is read as local time. setTimeZone below keeps the date and
            // the hour as written and only changes the zone they belong to, so 13:07:09 stays
            // 13:07:09, now in UTC, whatever zone the test machine is in.
            QDateTime parsed = QDateTime::fromString(words[4], Qt::ISODate);
            if (!parsed.isValid())
                return error(QStringLiteral("the date reads as 2024-03-05T13:07:09"));
            parsed.setTimeZone(QTimeZone::utc());
            date = parsed;
        }
        QString why;
        // add can still refuse what was well formed here, and its reason then becomes the answer.
        // Without a date argument it receives an empty optional.
        if (!m_device.storedExperiments().add(m_device.state(), ids, quint8(rate->at(0)), samples, date, &why))
            return error(why);
        // The answer carries the number of experiments held after the addition, not the number of
        // samples.
        return ok(QString::number(m_device.storedExperiments().experiments().size()));
    }
    if (command == QLatin1String("anim")) {
        // A reference into the subsystem, so the assignment at the end of the loop below takes
        // effect there.
        AnimationMemorySubsystem::Faults &anim = m_device.animationMemory().faults();
        if (words.size() == 2 && words[1] == QLatin1String("map"))
            return ok(Hex::encode(m_device.animationMemory().slotMap()));
        // The sound block (the data of the last packet) of the animation in a slot.
        if (words.size() == 3 && words[1] == QLatin1String("sound")) {
            bool isNumber = false;
            const int slot = words[2].toInt(&isNumber);
            // Text that is no number yields an empty list, the same as a slot without an
            // animation, so both end in the one error below. That test is also what makes
            // packets.back() valid.
            const std::vector<QByteArray> packets =
                isNumber ? m_device.animationMemory().animation(slot) : std::vector<QByteArray>();
            if (packets.empty())
                return error(QStringLiteral("anim sound takes the number of a used slot"));
            return ok(Hex::encode(packets.back().mid(AnimationMemorySubsystem::kPacketHeaderBytes)));
        }
        const std::pair<const char *, int AnimationMemorySubsystem::Faults::*> switches[] = {
            {"refuse", &AnimationMemorySubsystem::Faults::refuse},
            {"skip", &AnimationMemorySubsystem::Faults::skip},
            {"repeat", &AnimationMemorySubsystem::Faults::repeat},
            {"truncate", &AnimationMemorySubsystem::Faults::truncate},
        };
        for (const auto &[name, field] : switches) {
            if (words.size() >= 2 && words[1] == QLatin1String(name)) {
                // Dropping the first word puts the fault's name where countArgument expects the
                // command: "anim skip 2" is passed as "skip 2" and gives 2, and "anim skip" gives
                // 1.
                const auto n = countArgument(words.mid(1));
                if (!n)
                    return error(QStringLiteral("anim ") + words[1] + QStringLiteral(" takes an optional count"));
                anim.*field = *n;
                return ok();
            }
        }
        return error(QStringLiteral("anim takes refuse, skip, repeat, truncate, map or sound"));
    }
    if (command == QLatin1String("badecho")) {
        const auto n = countArgument(words);
        if (!n)
            return error(QStringLiteral("badecho takes an optional count"));
        m_device.controlRules().alterNextEchoes(*n);
        return ok();
    }
    if (command == QLatin1String("ruletime")) {
        auto parse = [](const QString &text) -> std::optional<std::pair<quint8, quint8>> {
            // An hour or minute out of range, such as 24:00, makes the time invalid, so the casts
            // to quint8 below cannot lose anything.
            const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
            if (!time.isValid())
                return std::nullopt;
            return std::pair{quint8(time.hour()), quint8(time.minute())};
        };
        const auto start = words.size() == 3 ? parse(words[1]) : std::nullopt;
        const auto stop = words.size() == 3 ? parse(words[2]) : std::nullopt;
        if (!start || !stop)
            return error(QStringLiteral("ruletime takes a start and a stop time, as 08:00 17:30"));
        m_device.controlRules().setTime(start->first, start->second, stop->first, stop->second);
        return ok();
    }
    if (command == QLatin1String("timereply")) {
        // The first branch names its optional type in full because the chain also ends in nullopt,
        // and the two need a common type. Without an argument the payload is zeros of the right
        // length; a longer command becomes empty and is refused.
        const auto bytes = words.size() == 1 ? std::optional<QByteArray>(QByteArray(ControlRulesSubsystem::kTimeBytes, '\0'))
                           : words.size() == 2 ? Hex::decode(words[1])
                                               : std::nullopt;
        if (!bytes || bytes->size() != ControlRulesSubsystem::kTimeBytes)
            return error(QStringLiteral("timereply takes six bytes as twelve hex digits"));
        m_device.sendUnasked(ControlRulesSubsystem::kTimeSavedOpcode, *bytes);
        return ok();
    }
    if (command == QLatin1String("rule") && words.size() == 1) {
        const ControlRulesSubsystem &rules = m_device.controlRules();
        // Both parts go through the same framing as the device's replies, so a test can compare
        // them with what the host received. Neither part can be empty: a rule without rows gives
        // 05 twice, the length byte alone.
        return ok(Hex::encode(ControlRulesSubsystem::lengthFramed(rules.conditions())) + QLatin1Char(' ') +
                  Hex::encode(ControlRulesSubsystem::lengthFramed(rules.outputs())));
    }
    if (command == QLatin1String("state") && words.size() == 1)
        return ok(m_device.state().describe(m_device.nowMs()));
    if (command == QLatin1String("count")) {
        const bool before = words.size() == 4 && words[2] == QLatin1String("before");
        // The conditional binds more loosely than ||, so the opcode is decoded for either valid
        // form, and any other number of words leaves it empty.
        const auto opcode = words.size() == 2 || before ? Hex::decode(words[1]) : std::nullopt;
        const auto first = before ? Hex::decode(words[3]) : std::nullopt;
        // The second opcode is required only with "before"; the call below dereferences it only in
        // that case.
        if (!opcode || opcode->size() != 1 || (before && (!first || first->size() != 1)))
            return error(QStringLiteral("count takes an opcode as two hex digits, and optionally before and another"));
        return ok(QString::number(before ? m_device.framesReceivedBefore(quint8(opcode->at(0)), quint8(first->at(0)))
                                         : m_device.framesReceived(quint8(opcode->at(0)))));
    }
    if (command == QLatin1String("bad") && words.size() == 1)
        return ok(QString::number(m_device.cutter().badFrames()));
    if (command == QLatin1String("replies") && words.size() == 1)
        return ok(QString::number(m_device.replyPath().repliesGiven()));
    if (command == QLatin1String("shell")) {
        // The fixed words are tried before the state names. One given with the wrong number of
        // words, such as "shell dropacks", falls through to the state lookup and gets the general
        // error.
        ShellSubsystem &shell = m_device.shell();
        if (words.size() == 1)
            return ok(ShellSubsystem::stateName(shell.state()));
        if (words.size() == 2 && words[1] == QLatin1String("lines")) {
            QJsonArray lines;
            for (const QByteArray &line : shell.pastedLines())
                lines.append(QString::fromUtf8(line));
            // Compact JSON has no line breaks of its own and escapes those inside strings, so the
            // list stays one line, as the protocol demands.
            return ok(QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)));
        }
        if (words.size() == 2 && words[1] == QLatin1String("runs"))
            return ok(QString::number(shell.programsRun()));
        if (words.size() == 3 && words[1] == QLatin1String("dropacks")) {
            bool good = false;
            const int n = words[2].toInt(&good);
            if (!good || n < 0)
                return error(QStringLiteral("shell dropacks takes a count"));
            shell.dropAcknowledgements(n);
            return ok();
        }
        if (words.size() >= 4 && words[1] == QLatin1String("error")) {
            bool good = false;
            const int lineNumber = words[2].toInt(&good);
            // Program lines are counted from 1, so 0 is refused along with negative numbers.
            if (!good || lineNumber < 1)
                return error(QStringLiteral("shell error takes a line number and the error's text"));
            // The error text was split with the rest of the line and is put together again with
            // single spaces, so longer gaps in the original are not preserved.
            shell.failNextRun(lineNumber, words.mid(3).join(QLatin1Char(' ')).toUtf8());
            return ok();
        }
        const auto state = words.size() == 2 ? ShellSubsystem::stateFromName(words[1]) : std::nullopt;
        if (!state)
            return error(QStringLiteral("shell takes off, msh, python, paste, running, lines, dropacks N or error LINE TEXT"));
        shell.setState(*state);
        return ok();
    }
    if (command == QLatin1String("unplug") && words.size() == 1) {
        // Calling an empty std::function would throw, hence the test. The answer is returned only
        // after the callback comes back.
        if (m_unplug)
            m_unplug();
        return ok();
    }
    if (command == QLatin1String("quit") && words.size() == 1) {
        if (m_quit)
            m_quit();
        return ok();
    }
    // The echoed line is the simplified one, so a client sees the words as they were matched.
    return error(QStringLiteral("unknown command \"%1\"").arg(line.simplified()));
}

} // namespace brenlow::devsim
