// devsim: plays the device on a pseudo-terminal.
//
// Prints "pty <path>" (the port the host opens) and, with --control, "control
// <path>" on standard output once it is ready, then serves until it is killed or
// told to quit. The options set what the device reports and switch faults on;
// they are the commands of the control channel (ControlCommands) given at start.
//
// "devsim ctl SOCKET COMMAND..." sends one command to a running simulator's
// control socket and prints its answer; the exit status is 0 for an "ok" answer.

#include "ControlCommands.h"
#include "ControlServer.h"
#include "DeviceSimulator.h"
#include "PtyLink.h"

#include "core/QtScheduler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

using namespace brenlow;
using namespace brenlow::devsim;

namespace {

// Ties a command-line option to a control command, so that start options and the control socket
// set the device through the same code.
struct ValueOption {
    const char *name;
    const char *valueName;
    const char *help;
    const char *command; // the control command the option stands for
};

// The command is joined to the option's value by a space: "--type a3" runs "set type a3" and
// "--drop 2" runs "drop 2". Commands run in the order of this table, not in the order the options
// were typed.
constexpr ValueOption kValueOptions[] = {
    {"type", "HEX", "device type code (default a3)", "set type"},
    {"firmware", "DIGITS", "firmware version as four digits (default 0106: 1.06)", "set firmware"},
    {"mode", "HEX", "main mode: 00 idle, 01 recording, 02 control rules", "set mode"},
    {"experiments", "N", "number of stored experiments", "set experiments"},
    {"mask", "HEX", "sensor mask of the recording set-up, four or eight hex digits (default: every sensor)", "set mask"},
    {"rate", "HEX", "rate code of the recording set-up (default 02)", "set rate"},
    {"samples", "HEX", "samples code of the recording set-up (default 01)", "set samples"},
    {"serial", "DIGITS", "serial number, ten digits beginning with 20 (default 2023070001)", "set serial"},
    {"settings", "HEX", "settings bytes 1 and 2 as four hex digits (default 5109)", "set settings"},
    {"event", "HEX", "event code of the status replies (default 00)", "set event"},
    {"sensors", "IDS", "comma-separated sensor ids (default 30,51,54,21,33,82,83,84,85,23,24)", "set sensors"},
    {"drop", "N", "do not answer the next N commands", "drop"},
    {"corrupt", "N", "send the next N replies with a wrong checksum", "corrupt"},
    {"truncate", "N", "send only the first half of the next N replies", "truncate"},
    {"garbage", "N", "send stray bytes before the next N replies", "garbage"},
};

// Applies to the connection and to each wait for more bytes, not to the exchange as a whole.
constexpr int kCtlTimeoutMs = 5000;

// devsim ctl SOCKET COMMAND...: 0 for "ok", 1 for any other answer, 2 when the
// simulator could not be asked.
int control(int argc, char *argv[])
{
    // The program name, "ctl" and the socket path come first, so a command needs at least a fourth
    // argument.
    if (argc < 4) {
        std::fprintf(stderr, "usage: devsim ctl SOCKET COMMAND...\n");
        return 2;
    }
    QStringList words;
    for (int i = 3; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const QString socketPath = QString::fromLocal8Bit(argv[2]);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(kCtlTimeoutMs)) {
        std::fprintf(stderr, "devsim: cannot reach %s: %s\n", qPrintable(socketPath), qPrintable(socket.errorString()));
        return 2;
    }
    // The words are joined by single spaces, so a command may be given quoted or as separate
    // arguments. The newline ends the command.
    socket.write((words.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8());
    // An answer may arrive in pieces, so this waits for a complete line. The blocking waits do the
    // socket's work, as no event loop runs in this mode.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kCtlTimeoutMs)) {
            std::fprintf(stderr, "devsim: no answer from %s\n", qPrintable(socketPath));
            return 2;
        }
    }
    const QString answer = QString::fromUtf8(socket.readLine()).trimmed();
    std::printf("%s\n", qPrintable(answer));
    // The space matters: "ok" and "ok 3" succeed, while a word that merely begins with ok does
    // not.
    return answer == QLatin1String("ok") || answer.startsWith(QLatin1String("ok ")) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Handled before the option parser, which would otherwise try to read the command's words as
    // options of the simulator.
    if (argc >= 2 && qstrcmp(argv[1], "ctl") == 0)
        return control(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays the device on a pseudo-terminal. Prints \"pty <path>\" when ready; commands of the "
        "control socket: drop, corrupt, truncate, garbage [N]; split on [GAP_MS]|off; pause MS; silent on|off; "
        "clear; set KEY VALUE; raw ID HEX|auto; state; count OPCODE; bad; replies; shell [STATE|lines|dropacks N]; "
        "unplug; quit.\n"
        "devsim ctl SOCKET COMMAND... sends one command to a running simulator and prints the answer."));
    parser.addHelpOption();
    const QCommandLineOption control(QStringLiteral("control"), QStringLiteral("control socket path"), QStringLiteral("PATH"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("seed of the chunk sizes and stray bytes"), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption split(QStringLiteral("split"), QStringLiteral("send replies in random chunks"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("answer nothing"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("do not log every frame"));
    parser.addOptions({control, seed, split, silent, quiet});
    std::vector<QCommandLineOption> valueOptions;
    for (const ValueOption &o : kValueOptions) {
        // Filled in table order, because the loop that builds the start commands pairs an option
        // with its table row by index.
        valueOptions.emplace_back(QString::fromLatin1(o.name), QString::fromLatin1(o.help), QString::fromLatin1(o.valueName));
        parser.addOption(valueOptions.back());
    }
    // Ends the program itself after --help or on an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);

    if (parser.isSet(quiet))
        QLoggingCategory::setFilterRules(QStringLiteral("brenlow.devsim*.debug=false"));

    bool seedOk = false;
    // Without --seed the default "1" is parsed, so this fails only for a given value that is no
    // unsigned number, such as "-1".
    const quint32 seedValue = parser.value(seed).toUInt(&seedOk);
    if (!seedOk) {
        std::fprintf(stderr, "devsim: --seed takes a number\n");
        return 2;
    }

    // The order of these objects matters: the device's callback writes to the link, and the
    // commands act on both. Being destroyed in reverse order, none of them outlives what it refers
    // to.
    QtScheduler scheduler;
    PtyLink link;
    DeviceSimulator device(scheduler, [&link](const QByteArray &bytes) { link.write(bytes); }, seedValue);
    // The first callback unplugs, the second quits. Quitting is posted to the event loop, so
    // execute() can return its answer before the program leaves.
    ControlCommands commands(
        device,
        [&link] {
            link.close();
            qInfo("devsim: unplugged");
        },
        [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });

    QStringList startCommands;
    for (std::size_t i = 0; i < valueOptions.size(); ++i)
        if (parser.isSet(valueOptions[i]))
            startCommands << QString::fromLatin1(kValueOptions[i].command) + QLatin1Char(' ') + parser.value(valueOptions[i]);
    // These two options take no value and so are not in the table; their commands run after those
    // of the table.
    if (parser.isSet(split))
        startCommands << QStringLiteral("split on");
    if (parser.isSet(silent))
        startCommands << QStringLiteral("silent on");
    // Run before the pseudo-terminal is opened, so the host never meets the device without its
    // chosen state and faults. The first refused command ends the program with status 2, as a bad
    // seed does.
    for (const QString &command : startCommands) {
        const QString answer = commands.execute(command);
        if (answer.startsWith(QLatin1String("error"))) {
            // Drops "error" and the one character after it, leaving the reason.
            std::fprintf(stderr, "devsim: %s: %s\n", qPrintable(command), qPrintable(answer.mid(6)));
            return 2;
        }
    }

    QString error;
    // From here on a failure exits with 1, which tells trouble with the system apart from a bad
    // option.
    if (!link.open(&error)) {
        std::fprintf(stderr, "devsim: cannot create the pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    // Connected before the path is printed, so a host that opens the port on reading it finds the
    // device listening.
    QObject::connect(&link, &PtyLink::received, [&device](const QByteArray &bytes) { device.receive(bytes); });

    ControlServer server([&commands](const QString &line) { return commands.execute(line); });
    // Without --control the server object exists but never listens.
    if (parser.isSet(control) && !server.listen(parser.value(control), &error)) {
        std::fprintf(stderr, "devsim: cannot listen at %s: %s\n", qPrintable(parser.value(control)), qPrintable(error));
        return 1;
    }

    // Printed only once the port and any control socket are open, so a script may take these lines
    // as the sign to connect.
    std::printf("pty %s\n", qPrintable(link.slavePath()));
    if (parser.isSet(control))
        std::printf("control %s\n", qPrintable(parser.value(control)));
    // Standard output into a pipe is normally buffered in full; without the flush a waiting parent
    // process would not see the paths while the simulator runs.
    std::fflush(stdout);
    return app.exec();
}
