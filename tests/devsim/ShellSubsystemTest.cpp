/*
 * Drives the simulated device's interactive shell from both ends: bytes go in as a host would send
 * them, and text commands set up or query the simulator from the side. Everything runs on a
 * manually advanced clock, so a reply appears only once the bytes are handed over and enough
 * virtual time has passed. The tests follow the shell from off through its msh, Python, paste and
 * running states, comparing the exact bytes echoed and printed. They also check that framed
 * commands and wrapped messages can share the stream with plain typing, and that each test's own
 * rig keeps state from leaking between them.
 */
#include "ControlCommands.h"
#include "DeviceSimulator.h"
#include "HostFrameCutter.h"
#include "ShellSubsystem.h"

#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "protocol/SenderParser.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::devsim;

namespace {

// The simulator in virtual time; what it sends is kept as raw bytes.
struct ShellRig {
    ManualScheduler scheduler;
    QByteArray out;
    // The device holds on to the scheduler and its callback writes to `out`, so both must be
    // declared, and thus constructed, before it.
    DeviceSimulator device{scheduler, [this](const QByteArray &b) { out += b; }};
    ControlCommands control{device, nullptr, nullptr};

    // Sends bytes, lets the shell answer, and returns what came back.
    QByteArray type(const QByteArray &bytes, int ms = 50)
    {
        device.receive(bytes);
        scheduler.advance(ms);
        // Emptying the buffer here means each call returns only what arrived since the previous
        // one; output caused by a control command in between would show up in the next result.
        return std::exchange(out, QByteArray());
    }
    QByteArray frame(quint8 opcode, const QString &payload = QString())
    {
        return Hex::decode(Command::frame(opcode, payload)).value();
    }
    // A coding message as the host wraps it: length, number, payload.
    QByteArray codingMessage(int number, const QByteArray &payload)
    {
        // The length byte counts the whole frame: two header bytes, the opcode, the length itself,
        // two number bytes and the checksum make 7, plus the payload. "python\r" gives 7 + 7 = 14,
        // written "0e". A payload above 248 bytes would need a third hex digit and break the
        // layout.
        const QString hex = QStringLiteral("4714") + QStringLiteral("35") +
                            QString::number(payload.size() + 7, 16).rightJustified(2, QLatin1Char('0')) +
                            QString::number(number, 16).rightJustified(4, QLatin1Char('0')) + Hex::encode(payload);
        return Hex::decode(*SenderParser::withChecksum(hex)).value();
    }
    ShellSubsystem::State state() { return device.shell().state(); }
};

TEST(ShellSubsystem, WalksThePromptsAsTheHostTypes)
{
    ShellRig rig;
    EXPECT_TRUE(rig.type("python\r").isEmpty()) << "a shell that is off says nothing";

    ASSERT_EQ(rig.control.execute("shell msh"), "ok");
    // Exactly one prompt is expected, so switching the shell on by command must not print one
    // itself.
    EXPECT_EQ(rig.type("\r"), "\r\nmsh >");
    EXPECT_EQ(rig.type("python\r"), "python\r\n>>> ");
    EXPECT_EQ(rig.type("\x05"), "\r\npaste mode; Ctrl-C to cancel, Ctrl-D to finish\r\n=== ");
    EXPECT_EQ(rig.type("a = 1\r"), "a = 1\r\n=== ");
    // The second Enter adds an empty line to the program, which is why the list below ends with
    // "".
    EXPECT_EQ(rig.type("print('\\n')\r\r"), "print('\\n')\r\n=== \r\n=== ");
    // The typed text holds a single backslash before the n; the reply is a JSON array, where it is
    // doubled.
    EXPECT_EQ(rig.control.execute("shell lines"), R"x(ok ["a = 1","print('\\n')",""])x");

    // Only 20 ms pass here, so that the line break is seen alone, before the program prints its
    // first line.
    EXPECT_EQ(rig.type("\x04", 20), "\r\n");
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Running);
    // Sending no bytes just lets time pass.
    const QByteArray printed = rig.type("", 300);
    EXPECT_EQ(printed.count("\r\n"), 3) << printed.constData();
    EXPECT_TRUE(rig.type("typed while running\r", 100).startsWith("20.")) << "input is ignored, the program goes on";

    const QByteArray report = rig.type("\x03");
    EXPECT_TRUE(report.contains("\r\nTraceback (most recent call last):\r\n")) << report.constData();
    EXPECT_TRUE(report.endsWith("KeyboardInterrupt: \r\n>>> ")) << report.constData();
    // The program printed three lines in 300 ms, so silence for 500 ms shows that nothing is still
    // scheduled.
    EXPECT_TRUE(rig.type("", 500).isEmpty()) << "the program has stopped";

    // Ctrl-D depends on the state: at ">>>" it goes back to msh, while in paste mode it runs the
    // program.
    EXPECT_EQ(rig.type("\x04"), "\r\nmsh >");
    rig.type("python\r");
    EXPECT_EQ(rig.type("import velmora\r"), "import velmora\r\n>>> ");
    // Unlike Ctrl-D, this call leaves no prompt behind, because the shell ends up off rather than
    // in msh.
    EXPECT_EQ(rig.type("velmora.python_exit()\r"), "velmora.python_exit()\r\n");
    EXPECT_EQ(rig.control.execute("shell"), "ok off");
}

// Paste mode reads its lines as UTF-8; Ctrl-C leaves it without running
// them, Ctrl-D runs them, and "shell runs" counts only the latter.
TEST(ShellSubsystem, PastedLinesAreUtf8AndOnlyCtrlDRunsThem)
{
    ShellRig rig;
    rig.control.execute("shell python");
    rig.type("\x05");
    // Each non-ASCII letter takes two bytes, for example c3 b6 for U+00F6, so decoding byte by
    // byte would yield twice as many characters.
    rig.type("print('w\xc3\xb6rld \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d')\r");
    EXPECT_EQ(rig.control.execute("shell lines"), QString::fromUtf8("ok [\"print('w\u00f6rld \u05e9\u05dc\u05d5\u05dd')\"]"));
    EXPECT_TRUE(rig.type("\x03").endsWith(">>> "));
    EXPECT_EQ(rig.control.execute("shell runs"), "ok 0");
    rig.type("\x05");
    rig.type("a = 1\r\x04");
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Running);
    EXPECT_EQ(rig.control.execute("shell runs"), "ok 1");
}

TEST(ShellSubsystem, ProgramWithARaiseLineReportsItsErrorAndReturnsToThePrompt)
{
    ShellRig rig;
    rig.control.execute("shell paste");
    rig.type("x = 1\rraise ValueError('bad value')\r");
    EXPECT_EQ(rig.type("\x04"), "\r\nTraceback (most recent call last):\r\n  File \"<stdin>\", line 2, in <module>\r\n"
                                "ValueError: bad value\r\n>>> ");
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Python);
    // Ctrl-C in paste mode leaves it without running anything.
    rig.type("\x05");
    EXPECT_EQ(rig.type("\x03"), "\r\n>>> ");
}

// The device's Python has no module of desktop Python such as numbers: an
// import of one stops with the device's error report, at ">>>" and in a
// pasted program (at its line, before anything runs).
TEST(ShellSubsystem, AnImportOfAModuleTheDevicesPythonLacksFailsAsOnTheDevice)
{
    // Leaves out the line break before the report: at ">>>" the echo of Enter supplies it, while a
    // pasted program needs it added.
    const auto report = [](int line, const char *module) {
        return QByteArray("Traceback (most recent call last):\r\n  File \"<stdin>\", line ") + QByteArray::number(line) +
               ", in <module>\r\nImportError: no module named '" + module + "'\r\n>>> ";
    };
    ShellRig rig;
    rig.control.execute("shell python");
    struct Case {
        QByteArray statement;
        const char *missing;
    };
    // A null `missing` means the statement goes straight back to the prompt. The last two cases
    // guard against matching too loosely: a module's name used as a variable, and a word that
    // merely starts with "import".
    for (const Case &c : {Case{"import numbers", "numbers"}, Case{"from numbers import Number", "numbers"},
                          Case{"import math, statistics as s", "statistics"}, Case{"from statistics import mean", "statistics"},
                          Case{"import threading as t", "threading"}, Case{"import math", nullptr},
                          Case{"import random", nullptr}, Case{"import velmora", nullptr},
                          Case{"numbers = 1", nullptr}, Case{"important = 1", nullptr}}) {
        SCOPED_TRACE(c.statement.constData());
        EXPECT_EQ(rig.type(c.statement + "\r"),
                  c.statement + "\r\n" + (c.missing ? report(1, c.missing) : QByteArray(">>> ")));
    }

    // A program as the block page generated it for desktop Python.
    rig.control.execute("shell paste");
    rig.type("import math\rimport random\rfrom numbers import Number\rcount = None\r");
    EXPECT_EQ(rig.type("\x04"), "\r\n" + report(3, "numbers"));
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Python);
    rig.type("\x05");
    rig.type("import math\rimport random\rprint(math.pi)\r");
    rig.type("\x04");
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Running) << "the device's own modules import";
}

TEST(ShellSubsystem, AnErrorSetForTheNextRunIsReportedOnceAtItsLine)
{
    ShellRig rig;
    // The error is set before the shell enters paste mode and has to outlast that change.
    // Everything after the line number is the report's text, spaces and quotes included.
    ASSERT_EQ(rig.control.execute("shell error 4 NameError: name 'm' isn't defined"), "ok");
    rig.control.execute("shell paste");
    rig.type("n = 0\rfor i in range(5):\r  n = n + 1\r  print(m)\r");
    EXPECT_EQ(rig.type("\x04"), "\r\nTraceback (most recent call last):\r\n  File \"<stdin>\", line 4, in <module>\r\n"
                                "NameError: name 'm' isn't defined\r\n>>> ");
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Python);
    rig.type("\x05");
    rig.type("print(1)\r");
    rig.type("\x04");
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Running) << "the next run goes as usual";
    EXPECT_TRUE(rig.control.execute("shell error x oops").startsWith("error"));
}

TEST(ShellSubsystem, TypedBytesAndFramesKeepTheirOrderInOneChunk)
{
    ShellRig rig;
    rig.control.execute("shell msh");
    // "pyth", a status request, "on" and Enter arrive in one piece.
    const QByteArray reply = rig.type("pyth" + rig.frame(Command::GET_STATUS) + "on\r");
    EXPECT_TRUE(reply.startsWith(QByteArray::fromHex("2e6983"))) << "the frame is answered at once";
    EXPECT_TRUE(reply.endsWith("python\r\n>>> ")) << reply.constData();
    // Together with the unbroken "python" echo, this shows that the frame was taken out of the
    // typing whole and none of its bytes reached the shell.
    EXPECT_EQ(rig.device.framesReceived(Command::GET_STATUS), 1);

    // A byte that may begin a header waits for the next one.
    HostFrameCutter cutter;
    QByteArray plain;
    auto collect = [&plain](QByteArrayView b) { plain += b.toByteArray(); };
    // "G" is 0x47, the first byte of the 47 14 header, so the cutter cannot yet tell typing from a
    // frame.
    cutter.push(QByteArrayView("G"), [](const HostFrame &) {}, collect);
    EXPECT_TRUE(plain.isEmpty());
    // "=" is not 0x14, so the held "G" is released ahead of the new bytes and nothing is lost or
    // reordered.
    cutter.push(QByteArrayView("=1\r"), [](const HostFrame &) {}, collect);
    EXPECT_EQ(plain, "G=1\r");
}

TEST(ShellSubsystem, CodingMessagesAreUnwrappedAndAcknowledged)
{
    ShellRig rig;
    rig.control.execute("shell msh");
    // "python" as characters gets its carriage return inside the frame.
    const QByteArray answer = rig.type(rig.codingMessage(7, "python\r"));
    // The acknowledgement repeats the message's number, here 0007, and comes before the shell's
    // echo.
    EXPECT_TRUE(answer.startsWith(QByteArray::fromHex("2e69350007")))
        << answer.toHex().constData();
    // The sixth byte is the checksum over the five before it.
    EXPECT_EQ(answer.mid(5, 1).toHex(), SenderParser::getCS(QByteArray::fromHex("2e69350007")).toLatin1());
    EXPECT_TRUE(answer.endsWith("python\r\n>>> "));

    // RUN_PYTHON inside an envelope on a silent shell: acknowledged, then the status event "34".
    rig.control.execute("shell off");
    const QByteArray started = rig.type(rig.codingMessage(8, rig.frame(Command::RUN_PYTHON)));
    EXPECT_TRUE(started.startsWith(QByteArray::fromHex("2e69350008"))) << started.toHex().constData();
    // The acknowledgement fills bytes 0 to 5, so the status reply starts at offset 6.
    EXPECT_EQ(started.mid(6, 4).toHex(), "2e698334") << "status reply with event 34";
    EXPECT_EQ(rig.state(), ShellSubsystem::State::Python);

    ASSERT_EQ(rig.control.execute("shell dropacks 1"), "ok");
    EXPECT_EQ(rig.type(rig.codingMessage(9, "\x05")), "\r\npaste mode; Ctrl-C to cancel, Ctrl-D to finish\r\n=== ")
        << "no acknowledgement, the key still reaches the shell";
    // Only one acknowledgement was to be dropped, so message 10 is answered again, with its number
    // as 000a.
    EXPECT_TRUE(rig.type(rig.codingMessage(10, "\x03")).startsWith(QByteArray::fromHex("2e6935000a")));
    EXPECT_EQ(rig.control.execute("shell sideways").left(5), "error");
}

} // namespace
