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
        EXPECT_TRUE(waitUntil([&] { return !coding->stopInAction() && coding->uploadPercent() == -1; }));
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

} // namespace
