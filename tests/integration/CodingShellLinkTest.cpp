// Upload, Play and Stop of a Python program end to end over USB: the
// application's serial link, reply parser and coding walks on the real event
// loop, against the simulator's Python shell on the virtual serial port.

#include "support/SimulatorFixture.h"

#include "coding/CodingController.h"
#include "coding/CodingViewHeader.h"
#include "core/MyApp.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class CodingShellLink : public SimulatorFixture {
protected:
    void composed() override { coding = &CodingController::to(); }

    void TearDown() override
    {
        if (!usb)
            return;
        // No walk may outlive the test's application.
        EXPECT_TRUE(waitUntil([&] {
            return !coding->stopInAction() && coding->uploadPercent() == -1 && coding->uploadWalksRunning() == 0;
        }));
        SimulatorFixture::TearDown();
    }

    QStringList linesOnTheDevice()
    {
        const QString answer = simulator->command(QStringLiteral("shell lines"));
        QStringList lines;
        for (const auto &value : QJsonDocument::fromJson(answer.mid(3).toUtf8()).array())
            lines << value.toString();
        return lines;
    }

    static QString program()
    {
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines << QStringLiteral("print(%1)").arg(i);
        lines[4] = QStringLiteral("print(\"a\\nb\")");
        return lines.join(QLatin1Char('\n'));
    }

    CodingController *coding = nullptr;
};

TEST_F(CodingShellLink, UploadPlayAndStopFromTheShellPrompt)
{
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    CodingViewHeader::uploadCoding(program());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode(); }));
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_EQ(linesOnTheDevice(), program().split(QLatin1Char('\n')));
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok paste");

    CodingViewHeader::play();
    EXPECT_TRUE(coding->isRunning());
    ASSERT_TRUE(waitUntil([&] { return coding->terminalStatus() == QLatin1String("Running code"); }));
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok running");

    CodingViewHeader::stopPythonMode();
    ASSERT_TRUE(waitUntil([&] { return !coding->stopInAction(); }));
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_TRUE(coding->terminalText().isEmpty());
    EXPECT_TRUE(coding->terminalStatus().isEmpty());
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
}

TEST_F(CodingShellLink, SilentShellIsStartedByTheDeviceAndTheUploadCompletes)
{
    ASSERT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
    int started = 0;
    const auto wait = MyApp::to().eventHandlerRunPython.subscribe([&](const EventArgs &) { ++started; });
    CodingViewHeader::uploadCoding(program());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode(); }));
    EXPECT_EQ(started, 1) << "status event 34 came once";
    EXPECT_EQ(simulator->number(QStringLiteral("count 34")), 1);
    EXPECT_EQ(coding->uploadPercent(), -1);
    EXPECT_EQ(linesOnTheDevice(), program().split(QLatin1Char('\n')));
    MyApp::to().eventHandlerRunPython.remove(wait);
}

// The device goes while the upload waits for its silent shell to start, the
// port staying (writes fail) or the cable pulled: the walk ends with the link,
// the percentage is back at -1, and nothing waits for a shell that will never
// start.
class CodingShellLinkLoss : public CodingShellLink, public ::testing::WithParamInterface<bool> {};

TEST_P(CodingShellLinkLoss, UploadEndsWithTheLink)
{
    const bool cablePulled = GetParam();
    ASSERT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
    // Each new value of the percentage once the link has gone.
    QList<int> percents;
    int shown = -1;
    const QObject listening; // ends the connection before `percents` goes
    QObject::connect(coding, &CodingController::changed, &listening, [&] {
        if (coding->uploadPercent() != shown && device->deviceId().isEmpty())
            percents.append(coding->uploadPercent());
        shown = coding->uploadPercent();
    });
    // The device takes the request to start its shell and says nothing yet.
    ok(QStringLiteral("hold 34 0"));
    CodingViewHeader::uploadCoding(program());
    ASSERT_TRUE(waitUntil([&] { return count("34") >= 1; }));
    ASSERT_GT(coding->uploadPercent(), 0);
    if (cablePulled)
        simulator->unplug();
    else
        ok(QStringLiteral("unplug"));
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return coding->uploadPercent() == -1 && MyApp::to().eventHandlerRunPython.isEmpty(); }))
        << coding->uploadPercent() << "% and " << MyApp::to().eventHandlerRunPython.handlerCount()
        << " waits for the shell's start";
    EXPECT_TRUE(std::all_of(percents.begin(), percents.end(), [](int p) { return p == -1; }))
        << "set after the link went: " << ::testing::PrintToString(percents);
}

INSTANTIATE_TEST_SUITE_P(Losses, CodingShellLinkLoss, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "CablePulled" : "PortStays");
                         });

} // namespace
