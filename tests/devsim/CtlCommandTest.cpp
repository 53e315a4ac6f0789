// The ctl sub-command of the simulator executable against a running simulator.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kGenerousMs = 15000;

struct Answer {
    // Stays -1 when the process did not finish, a code that none of the checks below accepts.
    int exitCode = -1;
    QString text;
};

Answer ctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(BRENLOW_DEVSIM_PATH), QStringList{"ctl"} + arguments);
    // The wait also returns false when the program could not be started, so a missing executable
    // and a hung one both end in the default Answer.
    if (!process.waitForFinished(kGenerousMs))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

TEST(DevsimCtl, SendsOneCommandAndPrintsTheAnswer)
{
    int argc = 1;
    char name[] = "devsim_tests";
    char *argv[] = {name, nullptr};
    // Declared after argc and argv because QCoreApplication keeps references to them, so they must
    // outlive it. An application that already exists is reused, as Qt allows one at a time.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = dir.filePath("control");
    QProcess simulator;
    simulator.start(QStringLiteral(BRENLOW_DEVSIM_PATH), {"--quiet", "--control", socket});
    // Ready once it has printed its port and its control socket.
    QByteArray banner;
    // The banner may arrive in pieces, so they are gathered. A timeout or an early exit ends the
    // loop, and the assertion below shows what came.
    while (!banner.contains("control ") && simulator.waitForReadyRead(kGenerousMs))
        banner += simulator.readAllStandardOutput();
    ASSERT_TRUE(banner.contains("control " + socket.toUtf8())) << banner.toStdString();

    const Answer set = ctl({socket, "set", "serial", "2023070042"});
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_EQ(set.text, "ok");
    const Answer state = ctl({socket, "state"});
    EXPECT_EQ(state.exitCode, 0);
    EXPECT_TRUE(state.text.startsWith("ok ") && state.text.contains("serial=2023070042")) << state.text.toStdString();
    const Answer wrong = ctl({socket, "no-such-command"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.text.startsWith("error")) << wrong.text.toStdString();

    EXPECT_EQ(ctl({socket, "quit"}).exitCode, 0);
    EXPECT_TRUE(simulator.waitForFinished(kGenerousMs));
    // Code 2 stands for no answer at all, while 1 above reports an error that the simulator itself
    // sent.
    EXPECT_EQ(ctl({socket, "state"}).exitCode, 2) << "nothing listens any more";
    EXPECT_EQ(ctl({socket}).exitCode, 2) << "no command";
}

} // namespace
