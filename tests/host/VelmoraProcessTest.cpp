// Runs the built velmora with small application libraries in place of the real
// one (each copy of the executable gets its own data folder).

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// An upper bound for one wait, not a delay: waitForFinished returns as soon as the process ends.
constexpr int kGenerousMs = 60000;

struct Outcome {
    // Also what run() reports for a process that crashed or had to be killed.
    int exitCode = -1;
    QByteArray output;
    // The arguments that reached the application's entry point, in order.
    QList<QByteArray> arguments() const
    {
        QList<QByteArray> result;
        for (const QByteArray &line : output.split('\n')) {
            // The prefix is 14 characters long and its final space keeps the "argc" line out.
            // "test-app: arg 2d7374796c65" gives "-style"; an empty argument leaves nothing after
            // the prefix and still adds an empty entry.
            if (line.startsWith("test-app: arg "))
                result.append(QByteArray::fromHex(line.mid(14)));
        }
        return result;
    }
};

// A copy of velmora in `dir` whose data/libapp.so is `library` (none when empty).
QString install(const QTemporaryDir &dir, const QString &library)
{
    EXPECT_TRUE(dir.isValid());
    const QString velmora = dir.filePath("velmora");
    // QFile::copy keeps the permissions, so the copy stays executable, but it refuses to
    // overwrite, so a directory can take only one install.
    EXPECT_TRUE(QFile::copy(BRENLOW_VELMORA_PATH, velmora));
    EXPECT_TRUE(QDir(dir.path()).mkpath("data"));
    if (!library.isEmpty()) {
        EXPECT_TRUE(QFile::copy(library, dir.filePath("data/libapp.so")));
    }
    return velmora;
}

class VelmoraProcess : public ::testing::Test {
protected:
    static Outcome run(const QString &program, const QStringList &arguments, const QByteArray &mode)
    {
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the windows open on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOST_TEST_APP", QString::fromLatin1(mode));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        Outcome result;
        if (!process.waitForFinished(kGenerousMs)) {
            process.kill();
            // The second wait lets the killed process end before its output and exit status are
            // read.
            process.waitForFinished(kGenerousMs);
        }
        result.output = process.readAllStandardError();
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    // GoogleTest builds a new fixture for each test, so each starts with an empty directory,
    // removed with the fixture.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(VelmoraProcess, ArgumentsArriveInOrderAsUtf8WithoutTheProgramPathAndClosingEndsWithZero)
{
    const QString velmora = install(m_dir, BRENLOW_TEST_APP_PATH);
    const Outcome r = run(velmora, {"two words", QString::fromUtf8("Grüße €"), "-style", "fusion"}, "close");
    EXPECT_EQ(r.exitCode, 0) << r.output.constData();
    // The toolkit's own options were copied before it removed them.
    EXPECT_EQ(r.arguments(), (QList<QByteArray>{"two words", "Grüße €", "-style", "fusion"})) << r.output.constData();
    EXPECT_TRUE(r.output.contains("test-app: version 4.13.0+25")) << r.output.constData();
    EXPECT_TRUE(r.output.contains("test-app: table found")) << r.output.constData();
    EXPECT_TRUE(r.output.contains("test-app: closing")) << r.output.constData();
}

TEST_F(VelmoraProcess, AnArgumentThatIsNotUtf8ArrivesEmpty)
{
    const QString velmora = install(m_dir, BRENLOW_TEST_APP_PATH);
    // The shell passes the raw byte 0xFF, which no QString can carry.
    const Outcome r = run("/bin/sh", {"-c", "exec \"$0\" before \"$(printf '\\377x')\" after", velmora}, "close");
    // The shell's exec replaces it with velmora ($0 is the first argument after the script), so
    // this is velmora's own status.
    EXPECT_EQ(r.exitCode, 0) << r.output.constData();
    EXPECT_EQ(r.arguments(), (QList<QByteArray>{"before", "", "after"})) << r.output.constData();
}

TEST_F(VelmoraProcess, FailedStartsEndWithStatusOneAndAMessage)
{
    struct Case {
        QString library;
        QByteArray mode;
        QByteArray message;
    };
    // The start fails at a different stage in each row: the entry point returns no view, the
    // library lacks the entry point, or there is no library file at all. Only the first row
    // reaches the test application, so only it needs a mode.
    const Case cases[] = {
        {BRENLOW_TEST_APP_PATH, "no-view", "the application could not start"},
        {BRENLOW_TEST_NO_ENTRY_PATH, "", "has no application entry point"},
        {QString(), "", "cannot load the application library"},
    };
    for (const Case &c : cases) {
        // A directory per case, since the copies of an earlier case would make the next install
        // fail; it outlives the run and goes at the end of the iteration.
        QTemporaryDir dir;
        const Outcome r = run(install(dir, c.library), {}, c.mode);
        EXPECT_EQ(r.exitCode, 1) << c.message.constData() << "\n" << r.output.constData();
        EXPECT_TRUE(r.output.contains(c.message)) << r.output.constData();
    }
}
