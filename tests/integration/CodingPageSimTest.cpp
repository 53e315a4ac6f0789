// The coding page end to end under Xvfb: the real application stack over the
// virtual serial port, the block editor's page in the real web view on the
// loopback server, the page's own buttons, and the device simulator's shell.

#include "coding/CodingController.h"
#include "coding/CodingPage.h"
#include "coding/screens/BlockEditor.h"
#include "coding/screens/CodingHeaderBar.h"
#include "coding/screens/CodingView.h"
#include "coding/screens/PythonEditor.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/Locations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/QtPrinters.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QStandardPaths>
#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

constexpr int kPageTimeoutMs = 60000;

// Prints the numbers one to three, then "done".
const QString kWorkspace = QStringLiteral(
    R"({"blocks":{"languageVersion":0,"blocks":[{"type":"controls_for","x":20,"y":20,"fields":{"VAR":{"id":"i"}},)"
    R"("inputs":{"FROM":{"shadow":{"type":"math_number","fields":{"NUM":1}}},"TO":{"shadow":{"type":"math_number","fields":{"NUM":3}}},)"
    R"("BY":{"shadow":{"type":"math_number","fields":{"NUM":1}}},)"
    R"("DO":{"block":{"type":"text_print","inputs":{"TEXT":{"block":{"type":"variables_get","fields":{"VAR":{"id":"i"}}}}}}}},)"
    R"("next":{"block":{"type":"text_print","inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"done"}}}}}}}]},)"
    R"("variables":[{"name":"i","id":"i"}]})");
const QString kPython = QStringLiteral("i = None\n\n\nfor i in range(1, 4):\n  print(i)\nprint('done')\n");

class CodingPageSim : public SimulatorScreensFixture {
protected:
    void startApplication() override
    {
        // The web view draws on the X server that the test runs under.
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        static int argc = 1;
        static char name[] = "brenlow_coding_sim";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
    }

    void configure(CompositionParts &parts) override
    {
        ASSERT_TRUE(temp.isValid());
        // The built data folder holds the block editor's page and its library.
        parts.dataDir = QStringLiteral(BRENLOW_TEST_DATA_DIR);
        parts.shellServices = [this] {
            Registry::put<Locations>(std::make_unique<TempLocations>(temp.filePath("Documents")));
        };
    }

    // Under an X server the window takes the keyboard once it is active, as
    // a window manager makes the window a user works in.
    // The web view's process can take the display's input focus away.
    bool activateWindow()
    {
        waitUntil([&] { return root->windowHandle() && root->windowHandle()->isExposed(); });
        root->activateWindow();
        if (!waitUntil([&] { return root->isActiveWindow(); }, 2000))
            QApplication::setActiveWindow(root.get()); // no window manager on this display
        return waitUntil([&] { return root->isActiveWindow(); });
    }

    // The script's result in the page, waited for.
    static QVariant evaluate(const QString &script)
    {
        bool done = false;
        QVariant result;
        BlockEditor::ensure().evaluate(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        waitUntil([&] { return done; }, kPageTimeoutMs);
        return result;
    }

    QStringList linesOnTheDevice()
    {
        const QString answer = simulator->command(QStringLiteral("shell lines"));
        QStringList lines;
        for (const auto &value : QJsonDocument::fromJson(answer.mid(3).toUtf8()).array())
            lines << value.toString();
        return lines;
    }
};

} // namespace

TEST_F(CodingPageSim, BlocksUploadPlayStopAndAPythonError)
{
    auto *coding = &CodingController::to();
    auto *home = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(connectByUsb());
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");

    // Engineering, then its CODING tile.
    click(tile(home, QStringLiteral("ENGINEERING")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/EngineeringNavigationView"; }));
    click(tile(shell->router().top(), QStringLiteral("CODING")));
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() == "/CodingView"; }));
    auto *page = qobject_cast<CodingView *>(shell->router().top());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return evaluate(QStringLiteral("window.isBlockEditorReady && window.isBlockEditorReady()")).toBool(); },
        kPageTimeoutMs));

    // The blocks' program reaches the editor with the code fetch.
    const auto argument = CodingPage::workspaceArgument(kWorkspace);
    ASSERT_TRUE(argument);
    page->loadWorkspace(*argument);
    ASSERT_TRUE(waitUntil([&] { return page->editor()->text() == kPython; }, kPageTimeoutMs))
        << page->editor()->text().toStdString();

    CodingHeaderBar *header = page->header();
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
    EXPECT_EQ(linesOnTheDevice(), kPython.trimmed().split(QLatin1Char('\n')));

    ASSERT_TRUE(waitUntil([&] { return header->playButton()->isEnabled(); }));
    click(header->playButton());
    ASSERT_TRUE(waitUntil([&] {
        return header->statusLabel()->isVisible() && header->statusLabel()->text() == QLatin1String("Running code");
    }));

    ASSERT_TRUE(waitUntil([&] { return header->stopButton()->isEnabled(); }));
    click(header->stopButton());
    ASSERT_TRUE(waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs));
    EXPECT_FALSE(coding->isRunning());
    EXPECT_FALSE(coding->isInsertedCode());

    // Python: a program that fails shows its error report in red after Play.
    click(header->layoutButton());
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    PythonEditor *editor = page->editor();
    // Typed into the editor once a click has focused it.
    ASSERT_TRUE(activateWindow());
    assertHitOwner(editor);
    click(editor);
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    pressKey(editor, Qt::Key_A, Qt::ControlModifier);
    pressKey(editor, Qt::Key_Delete);
    typeText(editor, QStringLiteral("print(1)"));
    pressKey(editor, Qt::Key_Return);
    typeText(editor, QStringLiteral("raise ValueError(3)"));
    ASSERT_EQ(coding->pythonSource, "print(1)\nraise ValueError(3)");
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
    EXPECT_EQ(linesOnTheDevice(), (QStringList{"print(1)", "raise ValueError(3)"}));
    ASSERT_TRUE(waitUntil([&] { return header->playButton()->isEnabled(); }));
    click(header->playButton());
    ASSERT_TRUE(waitUntil([&] { return header->statusLabel()->text().startsWith(QLatin1String("line 2")); }))
        << header->statusLabel()->text().toStdString();
    EXPECT_TRUE(header->statusLabel()->text().contains(QLatin1String("ValueError")));
    EXPECT_FALSE(header->statusLabel()->text().contains(QLatin1Char('\n')));
    EXPECT_TRUE(header->statusLabel()->styleSheet().contains(QLatin1String("#DD2121")));

    // Leaving keeps nothing running on the device.
    if (coding->isPythonMode()) {
        click(header->stopButton());
        waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs);
    }
}
