// Starts the real velmora executable under the offscreen platform.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

constexpr int kGenerousMs = 60000;

// Only the platform is replaced; the rest of the system environment is passed on to velmora.
QProcessEnvironment offscreen()
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Reads standard error until it holds `text` or the process ends.
bool waitForOutput(QProcess &process, QByteArray &output, const QByteArray &text)
{
    QDeadlineTimer deadline(kGenerousMs);
    while (!output.contains(text) && !deadline.hasExpired()) {
        if (process.state() == QProcess::NotRunning)
            break;
        // Waits in slices of at most a second, so the process's state and the deadline are looked
        // at again; with 300 ms left the slice is 300 ms.
        process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        output += process.readAllStandardError();
    }
    // The loop may stop because the process ended, so what it wrote last is collected before the
    // verdict.
    output += process.readAllStandardError();
    return output.contains(text);
}

} // namespace

TEST(Velmora, LoadsTheApplicationShowsItsWindowAndQuitsWhenAsked)
{
    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.start(BRENLOW_VELMORA_PATH, {"--first", "second"});
    ASSERT_TRUE(process.waitForStarted(kGenerousMs));
    QByteArray output;
    EXPECT_TRUE(waitForOutput(process, output, "application library loaded")) << output.constData();
    // Output accumulates across both calls, so this text is found even if it arrived together with
    // the first.
    ASSERT_TRUE(waitForOutput(process, output, "window shown")) << output.constData();

    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kGenerousMs));
    // A process that SIGTERM itself ended would report CrashExit; NormalExit with code 0 shows
    // velmora caught the signal and quit in order.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(Velmora, WithoutTheApplicationLibraryExitsWithStatusOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("velmora");
    // The copy stands alone in a fresh directory, with no data/libapp.so beside it.
    ASSERT_TRUE(QFile::copy(BRENLOW_VELMORA_PATH, copy));

    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.start(copy, {});
    ASSERT_TRUE(process.waitForFinished(kGenerousMs));
    EXPECT_EQ(process.exitCode(), 1);
    const QByteArray output = process.readAllStandardError();
    EXPECT_TRUE(output.contains("cannot load the application library")) << output.constData();
    EXPECT_TRUE(output.contains("data/libapp.so")) << output.constData();
}
