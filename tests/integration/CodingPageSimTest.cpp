// The coding page end to end under Xvfb: the real application stack over the
// virtual serial port, the block editor's page in the real web view on the
// loopback server, the page's own buttons, and the device simulator's shell.

#include "coding/CodingController.h"
#include "coding/CodingPage.h"
#include "coding/screens/BlockEditor.h"
#include "coding/screens/BlockEditorProcess.h"
#include "coding/screens/CodingFilesMenu.h"
#include "coding/screens/CodingHeaderBar.h"
#include "coding/screens/CodingView.h"
#include "coding/screens/PythonEditor.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/Locations.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "shell/DialogFilePicker.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/MessageBar.h"
#include "shell/widgets/NoticeBar.h"
#include "support/QtPrinters.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"
#include "support/WidgetNames.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QStandardPaths>
#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <csignal>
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

// Repeats printing "hi" three times (a count in a number field).
const QString kRepeat = QStringLiteral(
    R"({"blocks":{"languageVersion":0,"blocks":[{"type":"controls_repeat_ext","x":40,"y":40,)"
    R"("inputs":{"TIMES":{"shadow":{"type":"math_number","fields":{"NUM":3}}},)"
    R"("DO":{"block":{"type":"text_print","inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"hi"}}}}}}}}]}})");

// A click of the X server's pointer at a point of the block page, in the
// page's own pixels (those of its view): button 1 the left, 3 the right.
void xClickInPage(QWidget *view, QPointF at, int button)
{
    const QPoint global = view->mapToGlobal(at.toPoint());
    const QStringList arguments{QStringLiteral("mousemove"), QString::number(global.x()),
                                QString::number(global.y()), QStringLiteral("click"), QString::number(button)};
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

// Keys pressed and let go where the X server's input focus is.
void xKeys(const QStringList &keys)
{
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys), 0)
        << keys.join(u' ').toStdString();
}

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
            putTempLocations(temp);
            // The application's own file dialogs, answered by clicks.
            Registry::put<FilePicker>(std::make_unique<DialogFilePicker>());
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
        // Shared with the answer, which may come after the wait has ended (a
        // page still loading on a loaded machine answers every script held).
        auto result = std::make_shared<std::optional<QVariant>>();
        BlockEditor::ensure().evaluate(script, [result](const QVariant &value) { *result = value; });
        waitUntil([&] { return result->has_value(); }, kPageTimeoutMs);
        return result->value_or(QVariant());
    }

    // The block editor as the application runs it on X11: the page in the
    // editor's own process (velmora-blocks), registered before the coding
    // page asks for it.
    // keepWaitMs: how long a release waits for the workspace of the page left.
    static BlockEditorProcess &useTheEditorsProcess(int keepWaitMs = BlockEditor::kKeepWaitMs)
    {
        const QDir data(QStringLiteral(BRENLOW_TEST_DATA_DIR));
        return static_cast<BlockEditorProcess &>(Registry::put<BlockEditor>(std::make_unique<BlockEditorProcess>(
            data.filePath(QString::fromLatin1(kBlockEditorProgramName)), data.filePath(QStringLiteral("assets")),
            keepWaitMs)));
    }

    // A round trip to the page: what the last action set going has had its turn.
    static void settle()
    {
        QCoreApplication::processEvents();
        evaluate(QStringLiteral("1"));
        QCoreApplication::processEvents();
    }

    static bool pageReady()
    {
        return evaluate(QStringLiteral("!!window.isBlockEditorReady && window.isBlockEditorReady()")).toBool();
    }

    // The coding page by its tile, from the landing page or from the section
    // page that leaving it returns to; its block page ready.
    CodingView *openCodingPage()
    {
        const QString coding = QStringLiteral("CODING");
        if (!waitUntil([&] {
                return tile(shell->router().top(), QStringLiteral("ENGINEERING")) || tile(shell->router().top(), coding);
            }))
            return nullptr;
        if (LottieButton *direct = tile(shell->router().top(), coding))
            click(direct);
        else
            openByTiles(QStringLiteral("ENGINEERING"), coding, QStringLiteral("/CodingView"));
        if (!waitUntil([&] { return shell->router().currentRoute() == QLatin1String("/CodingView"); }))
            return nullptr;
        auto *page = qobject_cast<CodingView *>(shell->router().top());
        if (!page || !waitUntil(pageReady, kPageTimeoutMs))
            return nullptr;
        return page;
    }

    // The coding page showing the repeat blocks (count 3) and their Python.
    CodingView *openRepeatBlocks()
    {
        CodingView *page = openCodingPage();
        const auto argument = CodingPage::workspaceArgument(kRepeat);
        if (!page || !argument)
            return nullptr;
        page->loadWorkspace(*argument);
        if (!waitUntil([&] { return page->editor()->text().contains(QLatin1String("range(3)")); }, kPageTimeoutMs))
            return nullptr;
        return page;
    }

    // Leaves the coding page by its Home button and waits until the page's
    // process and its view have gone with it.
    void leaveCodingPage(BlockEditorProcess &editor)
    {
        if (auto *page = qobject_cast<CodingView *>(shell->router().top()))
            click(page->header()->homeButton());
        EXPECT_TRUE(waitUntil(
            [&] {
                const QList<QWidget *> widgets = QApplication::allWidgets();
                return editor.childId() == 0 && std::none_of(widgets.begin(), widgets.end(), [](QWidget *widget) {
                           return widget->objectName() == QLatin1String("BlockEditorView");
                       });
            },
            kPageTimeoutMs));
    }

    // How a user answers the next file dialog, once it shows: the name typed
    // into its field and its accept button clicked, or its cancel button
    // clicked (no name). A timer watches for it: a dialog runs its own loop
    // inside the click that opened it, or on a later turn after the page answered.
    struct DialogAnswer {
        QString name;
        // What the dialog showed: the folder it started in; whether one showed.
        QString folder;
        bool shown = false;
        QTimer watch;
    };
    static void answerNextDialog(DialogAnswer &answer)
    {
        answer.watch.setInterval(20);
        QObject::connect(&answer.watch, &QTimer::timeout, [&answer] {
            QFileDialog *dialog = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && qobject_cast<QFileDialog *>(widget))
                    dialog = static_cast<QFileDialog *>(widget);
            if (!dialog)
                return;
            auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(box && field);
            QAbstractButton *cancel = box->button(QDialogButtonBox::Cancel);
            if (!answer.shown) {
                answer.shown = true;
                answer.folder = dialog->directory().absolutePath();
                if (answer.name.isEmpty()) {
                    answer.watch.stop();
                    click(cancel);
                    return;
                }
                click(field);
                pressKey(field, Qt::Key_A, Qt::ControlModifier);
                typeText(field, answer.name);
                return;
            }
            // The name's completion pops up over the dialog: a click beside it closes it first.
            if (QApplication::activePopupWidget()) {
                click(field);
                return;
            }
            answer.watch.stop();
            for (QAbstractButton *button : box->buttons())
                if (button != cancel) {
                    click(button);
                    return;
                }
        });
        answer.watch.start();
    }

    // A click on the Files button, then on the menu's entry.
    void clickFilesEntry(CodingView *page, const QString &entry)
    {
        ASSERT_TRUE(waitUntil([&] { return page->header()->filesButton()->isEnabled(); }));
        click(page->header()->filesButton());
        ASSERT_TRUE(waitUntil([&] { return page->filesMenu()->isOpen() && page->filesMenu()->button(entry); }));
        click(page->filesMenu()->button(entry));
    }

    QString codingFolder(const QString &kind) const
    {
        return temp.filePath(QStringLiteral("Documents/Corbanel/Brenlow/Coding/en/Data/") + kind);
    }

    // Escape pressed in the block page, with the page's keyboard (a click
    // into it gave it the keys): whatever the page has open closes first, a
    // text being edited gets its old text back, and the coding page stays;
    // an Escape with nothing open leaves the coding page.
    void escapeClosesThePagesOwnBeforeItLeaves(CodingView *page)
    {
        const QString workspace = QStringLiteral(
            R"({"blocks":{"languageVersion":0,"blocks":[{"type":"logic_compare","x":40,"y":40,"fields":{"OP":"EQ"}},)"
            R"({"type":"text","x":40,"y":140,"fields":{"TEXT":"kept"}}]}})");
        const auto argument = CodingPage::workspaceArgument(workspace);
        ASSERT_TRUE(argument);
        page->loadWorkspace(*argument);
        ASSERT_TRUE(waitUntil([&] { return page->editor()->text().contains(QLatin1String("'kept'")); }, kPageTimeoutMs));
        ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
        ASSERT_TRUE(activateWindow());
        QWidget *view = page->blockView();
        // The centre of what a script of the page finds, in the page's pixels.
        const auto centreOf = [](const QString &element) {
            const QStringList xy =
                evaluate(QStringLiteral("(function () { var ws = Blockly.getMainWorkspace(); var r = (") + element +
                         QStringLiteral(").getBoundingClientRect(); return (r.left + r.width / 2) + ' ' + (r.top + r.height / 2); })()"))
                    .toString()
                    .split(u' ');
            return xy.size() == 2 ? QPointF(xy[0].toDouble(), xy[1].toDouble()) : QPointF(-1, -1);
        };
        const QString widgetOpen = QStringLiteral("Blockly.WidgetDiv.isVisible()");
        struct Case {
            const char *what;
            QString element;
            int button;
            QString open;
            QStringList typed;
        };
        const Case cases[] = {
            {"the workspace's context menu", QStringLiteral("ws.getParentSvg()"), 3, widgetOpen, {}},
            {"a field's drop-down", QStringLiteral("ws.getBlocksByType('logic_compare')[0].getField('OP').getSvgRoot()"), 1,
             QStringLiteral("Blockly.DropDownDiv.isVisible()"), {}},
            {"a text being edited", QStringLiteral("ws.getBlocksByType('text')[0].getField('TEXT').getSvgRoot()"), 1,
             widgetOpen, {QStringLiteral("x"), QStringLiteral("y")}},
            {"a category's flyout", QStringLiteral("document.querySelectorAll('.blocklyToolboxCategoryLabel')[0]"), 1,
             QStringLiteral("Blockly.getMainWorkspace().getToolbox().getFlyout().isVisible()"), {}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            QPointF at = centreOf(c.element);
            // The workspace's menu: on its empty part, right of the blocks.
            if (c.button == 3)
                at += QPointF(view->width() / 6.0, view->height() / 6.0);
            xClickInPage(view, at, c.button);
            ASSERT_TRUE(waitUntil([&] { return evaluate(c.open).toBool(); }, 10000)) << "nothing opened";
            if (!c.typed.isEmpty()) {
                xKeys(c.typed);
                ASSERT_TRUE(waitUntil([&] {
                    return evaluate(QStringLiteral("document.activeElement.value")).toString().contains(u'y');
                }, 10000));
            }
            xKeys({QStringLiteral("Escape")});
            EXPECT_TRUE(waitUntil([&] { return !evaluate(c.open).toBool(); }, 10000)) << "Escape left it open";
            settle();
            ASSERT_EQ(shell->router().currentRoute(), "/CodingView") << "Escape left the coding page";
        }
        EXPECT_EQ(evaluate(QStringLiteral("Blockly.getMainWorkspace().getBlocksByType('text')[0].getFieldValue('TEXT')"))
                      .toString(),
                  "kept");
        // Nothing open: Escape is the application's.
        xKeys({QStringLiteral("Escape")});
        EXPECT_TRUE(waitUntil([&] { return shell->router().currentRoute() != QLatin1String("/CodingView"); }, 10000))
            << "Escape with nothing open kept the coding page";
    }

    // The number field of the page's only number block clicked in the page
    // (its editor opens) and `value` typed into it, as a user changes a
    // repeat's count; the editor is left open. The typed value has reached
    // the page when this returns.
    void typeIntoTheNumberField(CodingView *page, const QString &value)
    {
        QWidget *view = page->blockView();
        ASSERT_TRUE(view && view->isVisible());
        const QString field = QStringLiteral(
            "Blockly.getMainWorkspace().getAllBlocks(false).filter(function (b) { return b.type === 'math_number'; })"
            "[0].getField('NUM')");
        const QStringList xy = evaluate(QStringLiteral("(function () { var r = ") + field +
                                        QStringLiteral(".getSvgRoot().getBoundingClientRect(); "
                                                       "return (r.left + r.width / 2) + ' ' + (r.top + r.height / 2); })()"))
                                   .toString()
                                   .split(u' ');
        ASSERT_EQ(xy.size(), 2);
        xClickInPage(view, QPointF(xy[0].toDouble(), xy[1].toDouble()), 1);
        ASSERT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("Blockly.WidgetDiv.isVisible()")).toBool(); }, 10000))
            << "the field's editor did not open";
        xKeys({QStringLiteral("ctrl+a"), value});
        ASSERT_TRUE(waitUntil(
            [&] { return evaluate(QStringLiteral("document.activeElement.value")).toString() == value; }, 10000));
    }

    // The layout switch clicked once, and the next layout shown (the switch
    // to Python waits for the blocks' program, asked anew of the page).
    static bool clickLayoutSwitch(CodingView *page)
    {
        const CodeModes before = page->mode();
        click(page->header()->layoutButton());
        // The next layout's switch shows on a later turn.
        return waitUntil([&] { return page->mode() != before && page->header()->layoutButton()->isVisible(); },
                         kPageTimeoutMs);
    }

    // The field's editor is still open in the page.
    static bool fieldEditorOpen() { return evaluate(QStringLiteral("Blockly.WidgetDiv.isVisible()")).toBool(); }

    QStringList linesOnTheDevice()
    {
        const QString answer = simulator->command(QStringLiteral("shell lines"));
        QStringList lines;
        for (const auto &value : QJsonDocument::fromJson(answer.mid(3).toUtf8()).array())
            lines << value.toString();
        return lines;
    }

    // A program typed into the Python layout's editor, in place of what it
    // held, once a click has focused it.
    void typeProgram(CodingView *page, const QStringList &lines)
    {
        for (int i = 0; i < 3 && page->mode() != CodeModes::PYTHON; ++i)
            ASSERT_TRUE(clickLayoutSwitch(page));
        ASSERT_EQ(page->mode(), CodeModes::PYTHON);
        PythonEditor *editor = page->editor();
        ASSERT_TRUE(activateWindow());
        click(editor);
        ASSERT_TRUE(waitUntil([&] { return editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()); }));
        pressKey(editor, Qt::Key_A, Qt::ControlModifier);
        pressKey(editor, Qt::Key_Delete);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                pressKey(editor, Qt::Key_Return);
            typeText(editor, lines[i]);
        }
        ASSERT_EQ(CodingController::to().pythonSource, lines.join(QLatin1Char('\n')));
    }

    // What the device's kind of Python prints when it runs these lines, given
    // to it as UTF-8 bytes; a line that says why when it cannot run them.
    QStringList printedByTheDevicesPython(const QStringList &lines)
    {
        QFile file(temp.filePath(QStringLiteral("device-program.py")));
        if (!file.open(QIODevice::WriteOnly) || file.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0)
            return {QStringLiteral("the program could not be written")};
        file.close();
        QProcess node;
        node.start(QStringLiteral(BRENLOW_NODE), {QStringLiteral(BRENLOW_RUN_MICROPYTHON), file.fileName()});
        if (!node.waitForFinished(kPageTimeoutMs) || node.exitCode() != 0)
            return {QStringLiteral("MicroPython did not run it: ") + QString::fromUtf8(node.readAllStandardError())};
        QStringList printed = QString::fromUtf8(node.readAllStandardOutput()).split(QLatin1Char('\n'));
        if (!printed.isEmpty() && printed.last().isEmpty())
            printed.removeLast();
        return printed;
    }
};

// The most of an overlay's pixels (a message, a notice) that the screen
// shows in its place while it shows: drawn over the window or covered by
// another window there.
double shareInSight(QWidget *overlay)
{
    const auto share = [overlay] {
        const QImage drawn = overlay->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = overlay->mapToGlobal(QPoint(0, 0));
        const QImage screen = overlay->screen()
                                  ->grabWindow(0, at.x(), at.y(), overlay->width(), overlay->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        if (screen.size() != drawn.size() || drawn.isNull())
            return 0.0;
        int same = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                same += std::abs(qGray(drawn.pixel(x, y)) - qGray(screen.pixel(x, y))) < 40;
        return double(same) / (drawn.width() * drawn.height());
    };
    double seen = 0;
    waitUntil([&] {
        if (!overlay->isVisible())
            return true;
        seen = std::max(seen, share());
        return seen > 0.9;
    });
    return seen;
}

// Real X input through the XTest extension: the X server delivers the click
// to whichever window is on top at the widget's centre, another process's
// window included.
void xClick(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(centreOf(widget));
    const QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                QStringLiteral("click"), QStringLiteral("1")};
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

// The pointer moved by the X server to the widget's centre, and a key pressed
// and let go there: the X server gives it to whichever window it chooses.
void xKeyWithThePointerOver(QWidget *widget, const char *key)
{
    const QPoint at = widget->mapToGlobal(centreOf(widget));
    const QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                QStringLiteral("key"), QString::fromLatin1(key)};
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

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
    ASSERT_TRUE(clickLayoutSwitch(page));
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

// A program typed into the Python layout, then a block file opened in the
// blocks layout by Files, Local Open (its dialog answered by clicks): back in
// the Python layout the opened blocks' program shows, and Upload pastes that
// program into the device's shell, not the typed one.
TEST_F(CodingPageSim, TheBlocksOpenedAfterTypingAreTheProgramUploaded)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    const QString folder = codingFolder(QStringLiteral("Blockly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("counting.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kWorkspace.toUtf8());
    file.close();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    CodingHeaderBar *header = page->header();
    PythonEditor *editor = page->editor();

    ASSERT_TRUE(clickLayoutSwitch(page));
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    ASSERT_TRUE(activateWindow());
    click(editor);
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()); }));
    typeText(editor, QStringLiteral("print('typed')"));
    ASSERT_TRUE(coding->pythonSource.value_or(QString()).contains(QLatin1String("print('typed')")));

    ASSERT_TRUE(clickLayoutSwitch(page));
    ASSERT_TRUE(clickLayoutSwitch(page));
    ASSERT_EQ(page->mode(), CodeModes::BLOCKLY);
    DialogAnswer answer;
    answer.name = QStringLiteral("counting.json");
    answerNextDialog(answer);
    clickFilesEntry(page, QStringLiteral("CodingMenuLocalOpen"));
    ASSERT_TRUE(waitUntil([&] { return answer.shown && !answer.watch.isActive(); }, kPageTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return editor->text() == kPython; }, kPageTimeoutMs)) << editor->text().toStdString();

    ASSERT_TRUE(clickLayoutSwitch(page));
    ASSERT_EQ(page->mode(), CodeModes::PYTHON);
    EXPECT_EQ(editor->text(), kPython);
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
    EXPECT_EQ(linesOnTheDevice(), kPython.trimmed().split(QLatin1Char('\n')));

    // Leaving keeps nothing pasted on the device.
    ASSERT_TRUE(waitUntil([&] { return header->stopButton()->isEnabled(); }));
    click(header->stopButton());
    waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs);
}

// The cable pulled while Upload wakes the device's silent shell: the
// percentage circle gives way to Upload, the window says that the program did
// not reach the device, and with a device plugged in again Upload pastes the
// program whole, its walk alone on the link. That device's cable pulled in
// turn takes its shell's prompt ("===") off the header; its upload had ended,
// so nothing is said.
TEST_F(CodingPageSim, UploadComesBackAfterTheCableIsPulledDuringTheWalk)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    ASSERT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const auto argument = CodingPage::workspaceArgument(kWorkspace);
    ASSERT_TRUE(argument);
    page->loadWorkspace(*argument);
    ASSERT_TRUE(waitUntil([&] { return page->editor()->text() == kPython; }, kPageTimeoutMs));
    CodingHeaderBar *header = page->header();
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return header->percentCircle()->isVisible() && coding->uploadPercent() > 0; }));
    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !header->percentCircle()->isVisible() && header->uploadButton()->isVisible(); }))
        << header->percentCircle()->text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return windowSays("Program_did_not_reach_the_device"); }));

    // Another device, connected from the section page.
    click(header->homeButton());
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() != QLatin1String("/CodingView"); }));
    simulator = std::make_unique<SimulatedDevice>(simulatorOptions());
    ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
    ASSERT_TRUE(connectByUsb());
    page = openCodingPage();
    ASSERT_NE(page, nullptr);
    page->loadWorkspace(*argument);
    ASSERT_TRUE(waitUntil([&] { return page->editor()->text() == kPython; }, kPageTimeoutMs));
    header = page->header();
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
    EXPECT_EQ(linesOnTheDevice(), kPython.trimmed().split(QLatin1Char('\n')));
    // The header shows the upload's end on its next repaint.
    EXPECT_TRUE(waitUntil([&] { return header->uploadButton()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return header->statusLabel()->isVisible(); }));
    EXPECT_EQ(header->statusLabel()->text(), "===");

    // The first message may still stand, waiting for the user's next act:
    // what counts is that nothing new is said.
    QStringList said;
    QObject scope;
    QObject::connect(coding, &CodingController::windowMessage, &scope, [&](const QString &text) { said << text; });
    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !header->statusLabel()->isVisible(); }))
        << header->statusLabel()->text().toStdString();
    EXPECT_TRUE(said.isEmpty()) << said.join(", ").toStdString();
}

// Every file action of the coding page in every layout, with the block page
// in the editor's own process as the application runs it: the page answers
// the workspace's script on a later turn, so each block save waits for it.
// Each dialog is answered by clicks: a name typed and its accept button, or
// its cancel button.
TEST_F(CodingPageSim, FileActionsInEveryLayoutAgainstTheEditorsProcess)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    auto *coding = &CodingController::to();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(editor.childId(), 0) << "the page runs in the editor's process";
    const auto argument = CodingPage::workspaceArgument(kWorkspace);
    ASSERT_TRUE(argument);
    page->loadWorkspace(*argument);
    ASSERT_TRUE(waitUntil([&] { return page->editor()->text() == kPython; }, kPageTimeoutMs));
    const QString downloads = temp.filePath(QStringLiteral("Downloads"));
    const auto workspace = [] { return evaluate(BlockEditor::sendJsonToHostScript()).toString(); };

    struct Case {
        CodeModes layout;
        const char *entry;
        bool accept;
    };
    std::vector<Case> cases;
    for (CodeModes layout : {CodeModes::BLOCKLY, CodeModes::PYTHON, CodeModes::BOTH})
        for (const char *entry : {"CodingMenuLocalSave", "CodingMenuShareSave", "CodingMenuLocalOpen", "CodingMenuShareOpen"})
            for (bool accept : {true, false})
                cases.push_back({layout, entry, accept});
    int number = 0;
    for (const Case &c : cases) {
        const QString entry = QLatin1String(c.entry);
        const QString name = QChar(QLatin1Char('a' + number++)) + QStringLiteral("-case.json");
        SCOPED_TRACE(std::string(c.entry) + (c.accept ? " accepted" : " cancelled") + " in layout " +
                     std::to_string(int(c.layout)) + " as " + name.toStdString());
        for (int presses = 0; presses < 3 && page->mode() != c.layout; ++presses)
            ASSERT_TRUE(clickLayoutSwitch(page));
        ASSERT_EQ(page->mode(), c.layout);
        const bool python = c.layout == CodeModes::PYTHON;
        const bool save = entry.endsWith(QLatin1String("Save"));
        const QString folder =
            entry.contains(QLatin1String("Share")) ? downloads : codingFolder(python ? "Python" : "Blockly");
        const QString path = QDir(folder).filePath(name);
        // The file that an open picks.
        const QString marker = QStringLiteral("opened %1").arg(number);
        const QString opened = python ? QStringLiteral("print('%1')\n").arg(marker)
                                      : QStringLiteral(R"({"blocks":{"languageVersion":0,"blocks":[{"type":"text_print","x":20,"y":20,)"
                                                       R"("inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"%1"}}}}}]}})")
                                            .arg(marker);
        if (!save) {
            QDir().mkpath(folder);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(opened.toUtf8());
        }
        const QString programBefore = coding->pythonSource.value_or(QString());
        const QString workspaceBefore = workspace();

        DialogAnswer answer;
        answer.name = c.accept ? name : QString();
        answerNextDialog(answer);
        clickFilesEntry(page, entry);
        ASSERT_TRUE(waitUntil([&] { return answer.shown && !answer.watch.isActive(); }, kPageTimeoutMs));
        EXPECT_EQ(answer.folder, folder) << "the dialog starts in its folder";
        ASSERT_TRUE(waitUntil([&] { return !QApplication::activeModalWidget(); }, kPageTimeoutMs));

        if (save && c.accept) {
            ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }, kPageTimeoutMs));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(file.readAll()), python ? programBefore : workspace());
        } else if (!save && c.accept) {
            if (python)
                EXPECT_TRUE(waitUntil([&] { return coding->pythonSource == opened; }, kPageTimeoutMs));
            else
                EXPECT_TRUE(waitUntil([&] { return workspace().contains(marker); }, kPageTimeoutMs));
        } else {
            // Cancelled: a turn for whatever would follow, then nothing changed.
            settle();
            EXPECT_EQ(QFile::exists(path), !save);
            EXPECT_EQ(coding->pythonSource.value_or(QString()), programBefore);
            EXPECT_EQ(workspace(), workspaceBefore);
        }
    }
    EXPECT_EQ(shell->router().currentRoute(), "/CodingView");
    leaveCodingPage(editor);
}

// Save pressed while the page has not answered, and the coding page left:
// the page's release waits for the answers, gives up, and ends the page; the
// save learns that there is no workspace, says so, and shows no dialog, and
// the window says that the blocks were not kept. The next visit starts the
// page again and saves.
TEST_F(CodingPageSim, LeavingThePageWhileASaveWaitsForItsAnswer)
{
    // The release gives up on the kept workspace a second after its first wait.
    BlockEditorProcess &editor = useTheEditorsProcess(BlockEditor::kReleaseWaitMs + 1000);
    auto *coding = &CodingController::to();
    QStringList messages;
    QObject::connect(coding, &CodingController::message, [&](const QString &text) { messages << text; });
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const qint64 child = editor.childId();
    ASSERT_NE(child, 0);

    // The page's process stops answering (a busy or hung page).
    ASSERT_EQ(::kill(pid_t(child), SIGSTOP), 0);
    DialogAnswer answer;
    answerNextDialog(answer);
    clickFilesEntry(page, QStringLiteral("CodingMenuLocalSave"));
    ASSERT_TRUE(waitUntil([&] { return !page->filesMenu()->isOpen(); }));
    click(page->header()->homeButton());
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() != "/CodingView"; }));
    // The release's wait ends the page.
    ASSERT_TRUE(waitUntil([&] { return editor.childId() == 0; }, kPageTimeoutMs));
    ::kill(pid_t(child), SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return messages.contains(QStringLiteral("The file could not be saved")); }));
    settle();
    EXPECT_FALSE(answer.shown) << "no dialog for a workspace that never came";
    EXPECT_EQ(shell->messageBar()->text(), translate(QStringLiteral("Blocks_not_kept")));
    EXPECT_TRUE(QDir(codingFolder(QStringLiteral("Blockly"))).entryList(QDir::Files).isEmpty());

    // Back on the coding page, a save goes through.
    answer.watch.stop();
    page = openCodingPage();
    ASSERT_NE(page, nullptr) << shell->router().currentRoute().toStdString();
    DialogAnswer again;
    again.name = QStringLiteral("after.json");
    answerNextDialog(again);
    clickFilesEntry(page, QStringLiteral("CodingMenuLocalSave"));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(codingFolder(QStringLiteral("Blockly")) + QStringLiteral("/after.json")); },
                          kPageTimeoutMs));
    leaveCodingPage(editor);
}

// The window that showed the coding page goes while the editor's process of
// the page just left is still ending (slow to end on a loaded machine): the
// editor's view keeps its native window, which the process's window is in,
// and the view goes whole once the process has ended.
TEST_F(CodingPageSim, TheWindowGoesBeforeTheLeftPagesEditorProcessHasEnded)
{
    BlockEditorProcess &editor = useTheEditorsProcess(BlockEditor::kReleaseWaitMs + 1000);
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const qint64 child = editor.childId();
    ASSERT_NE(child, 0);
    ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
    auto *socket = page->blockView()->findChild<QWidget *>(QStringLiteral("BlockEditorWindow"));
    ASSERT_TRUE(socket && socket->windowHandle());
    const QPointer<QWindow> socketWindow = socket->windowHandle();

    // The process is held, so that it is still there when the window goes.
    ASSERT_EQ(::kill(pid_t(child), SIGSTOP), 0);
    click(page->header()->homeButton());
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() != "/CodingView"; }));
    // The page has ended: its process is told to quit.
    ASSERT_TRUE(waitUntil([&] { return editor.childId() == 0; }, kPageTimeoutMs));
    shell.reset();
    root.reset();
    EXPECT_TRUE(socketWindow) << "the editor's native window went with the window that showed the page";

    // The process ends, and its view with it.
    ::kill(pid_t(child), SIGCONT);
    EXPECT_TRUE(waitUntil(
        [&] {
            const QList<QWidget *> widgets = QApplication::allWidgets();
            return ::kill(pid_t(child), 0) != 0 && std::none_of(widgets.begin(), widgets.end(), [](QWidget *widget) {
                       return widget->objectName() == QLatin1String("BlockEditorView");
                   });
        },
        kPageTimeoutMs));
    EXPECT_FALSE(socketWindow);
}

// The editor's process is held as the page is left, past the release's
// first wait (a slow school computer): the blocks of that visit are waited
// for, without holding the window, and the next visit shows them.
TEST_F(CodingPageSim, TheBlocksOfAVisitAreKeptWhenTheEditorAnswersLate)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const auto argument = CodingPage::workspaceArgument(kWorkspace);
    ASSERT_TRUE(argument);
    page->loadWorkspace(*argument);
    ASSERT_TRUE(waitUntil([&] { return page->editor()->text() == kPython; }, kPageTimeoutMs));
    const qint64 child = editor.childId();
    ASSERT_NE(child, 0);

    ASSERT_EQ(::kill(pid_t(child), SIGSTOP), 0);
    click(page->header()->homeButton());
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() != "/CodingView"; }));
    // The release's first wait runs out (or, gone, ended the page).
    ASSERT_TRUE(waitUntil(
        [&] {
            auto *keepWait = editor.findChild<QTimer *>(QStringLiteral("BlockEditorKeepWait"));
            return editor.childId() == 0 || (keepWait && keepWait->isActive());
        },
        kPageTimeoutMs));
    ::kill(pid_t(child), SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return editor.childId() == 0; }, kPageTimeoutMs));

    page = openCodingPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(waitUntil([&] { return page->editor()->text() == kPython; }, 20000))
        << "the next visit shows: " << page->editor()->text().toStdString();
    leaveCodingPage(editor);
}

// The editor's process ends without giving the workspace of the page just
// left: the window says that the blocks were not kept.
TEST_F(CodingPageSim, TheWindowSaysSoWhenTheBlocksOfAVisitNeverCome)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const qint64 child = editor.childId();
    ASSERT_NE(child, 0);
    ASSERT_EQ(::kill(pid_t(child), SIGSTOP), 0);
    click(page->header()->homeButton());
    ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() != "/CodingView"; }));
    ASSERT_EQ(::kill(pid_t(child), SIGKILL), 0);
    MessageBar *bar = shell->messageBar();
    EXPECT_TRUE(waitUntil([&] { return bar->isVisible() && bar->text() == translate(QStringLiteral("Blocks_not_kept")); },
                          20000));
}

// A message of the coding page over the block editor's own window (another
// process's window on the X server): what the screen shows in the message's
// place is the message, in each layout that shows the blocks. A file that is
// not JSON, opened by the dialog as a user opens it, brings the message.
TEST_F(CodingPageSim, AMessageStandsInSightOverTheBlockEditorsWindow)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const QString folder = codingFolder(QStringLiteral("Blockly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile broken(QDir(folder).filePath(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no workspace");
    broken.close();
    MessageBar *bar = page->messageBar();

    for (CodeModes layout : {CodeModes::BLOCKLY, CodeModes::BOTH}) {
        SCOPED_TRACE(int(layout));
        for (int presses = 0; presses < 3 && page->mode() != layout; ++presses)
            ASSERT_TRUE(clickLayoutSwitch(page));
        ASSERT_EQ(page->mode(), layout);
        ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
        DialogAnswer answer;
        answer.name = QStringLiteral("broken.json");
        answerNextDialog(answer);
        clickFilesEntry(page, QStringLiteral("CodingMenuLocalOpen"));
        ASSERT_TRUE(waitUntil([&] { return answer.shown && !answer.watch.isActive(); }, kPageTimeoutMs));
        ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }, kPageTimeoutMs));
        EXPECT_EQ(bar->text(), "The file is not a block workspace");
        const QRect barOnPage(bar->mapTo(page, QPoint(0, 0)), bar->size());
        const QRect editorOnPage(page->blockView()->mapTo(page, QPoint(0, 0)), page->blockView()->size());
        EXPECT_TRUE(barOnPage.intersects(editorOnPage)) << "the message stands beside the editor: nothing to prove";
        // Seen while it shows (a brief message goes after a second and a half).
        EXPECT_GT(shareInSight(bar), 0.9) << "the editor's window covers the message";
        waitUntil([&] { return !bar->isVisible(); }, kPageTimeoutMs);
    }
    leaveCodingPage(editor);
}

// The window's own message (said on whatever page is shown) and the
// stop-first notice over the block editor's own window, in each layout that
// shows the blocks: what the screen shows in their place is theirs, and the
// notice's Stop takes a real click of the X server at its place. The device
// says "Memory full" as it refuses a run on its own button; the notice comes
// with Upload while the device records.
TEST_F(CodingPageSim, TheWindowsMessageAndTheStopFirstNoticeStandOverTheBlockEditorsWindow)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    // The smallest screen the window fits.
    root->resize(1100, 700);
    ASSERT_TRUE(connectByUsb());
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const auto argument = CodingPage::workspaceArgument(kWorkspace);
    ASSERT_TRUE(argument);
    page->loadWorkspace(*argument);
    ASSERT_TRUE(waitUntil([&] { return !page->editor()->text().isEmpty(); }, kPageTimeoutMs));
    DeviceController &device = DeviceController::to();
    MessageBar *message = shell->messageBar();
    NoticeBar *notice = shell->noticeBar();
    ASSERT_NE(notice, nullptr);

    struct Case {
        const char *what;
        CodeModes layout;
        bool notice;
    };
    for (const Case &c : {Case{"a message, blocks", CodeModes::BLOCKLY, false},
                          Case{"the notice, blocks", CodeModes::BLOCKLY, true},
                          Case{"a message, both", CodeModes::BOTH, false},
                          Case{"the notice, both", CodeModes::BOTH, true}}) {
        SCOPED_TRACE(c.what);
        for (int presses = 0; presses < 3 && page->mode() != c.layout; ++presses)
            ASSERT_TRUE(clickLayoutSwitch(page));
        ASSERT_EQ(page->mode(), c.layout);
        ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
        QWidget *shown = message;
        if (c.notice) {
            // Room for one run.
            ok(QStringLiteral("set experiments 254"));
            ok(QStringLiteral("record"));
            ASSERT_TRUE(waitUntil([&] { return device.mainMode() == QLatin1String("01"); }));
            ASSERT_TRUE(waitUntil([&] { return page->header()->uploadButton()->isEnabled(); }));
            click(page->header()->uploadButton());
            ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && notice->stopButton(); }));
            // Slid into its place.
            auto *slide = notice->findChild<QPropertyAnimation *>();
            ASSERT_TRUE(waitUntil([&] { return slide && slide->state() == QAbstractAnimation::Stopped; }));
            shown = notice;
        } else {
            // The device's memory holds all the runs it can (a run stopped
            // before its first sample is not kept): a run started on its own
            // button is refused.
            while (simulator->command(QStringLiteral("store 30 02 1")).startsWith(QLatin1String("ok "))) {
            }
            EXPECT_EQ(simulator->command(QStringLiteral("record")), "error the memory is full");
            ASSERT_TRUE(waitUntil([&] { return message->isVisible() && message->text() == translate("Memory_full"); }));
        }
        // The message stands over the blocks. The notice, wherever it finds
        // room (the header's row here), has a window of its own over the
        // editor's while that shows: seen, and its Stop pressable there.
        const QRect shownOnPage(shown->mapTo(shown->window(), QPoint(0, 0)), shown->size());
        const QRect editorOnPage(page->blockView()->mapTo(shown->window(), QPoint(0, 0)), page->blockView()->size());
        if (!c.notice) {
            EXPECT_TRUE(shownOnPage.intersects(editorOnPage)) << "it stands beside the editor: nothing to prove";
        }
        EXPECT_GT(shareInSight(shown), 0.9) << "the editor's window covers it";
        if (c.notice) {
            xClick(notice->stopButton());
            EXPECT_TRUE(waitUntil([&] { return !notice->isVisible() && device.mainMode() == QLatin1String("00"); }))
                << "the click on Stop did not reach it";
        }
    }
    leaveCodingPage(editor);
}

// Tab goes from control to control of the page, whether the pointer rests
// over the block editor's window or not: the block page gets no key until a
// click into it gives it the keys, and the control that had them gives up the
// focus.
TEST_F(CodingPageSim, TabMovesThePagesFocusWhileThePointerRestsOverTheBlockEditor)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
    evaluate(QStringLiteral("window.keysSeen = 0;"
                            "document.addEventListener('keydown', () => { window.keysSeen += 1; }, true); 1"));
    ASSERT_TRUE(activateWindow());
    // Tab with the pointer beside the editor, until a control of the header
    // shows the focus.
    CodingHeaderBar *header = page->header();
    const auto inHeader = [header] {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused != header && header->isAncestorOf(focused) ? focused : nullptr;
    };
    for (int presses = 0; presses < 4 && !inHeader(); ++presses) {
        QWidget *was = QApplication::focusWidget();
        xKeyWithThePointerOver(header->homeButton(), "Tab");
        // The key has come through once the focus has moved: only then the next.
        waitUntil([&] { return QApplication::focusWidget() != was; });
    }
    QWidget *before = inHeader();
    ASSERT_NE(before, nullptr) << "Tab with the pointer beside the editor reached no control of the header";

    xKeyWithThePointerOver(page->blockView(), "Tab");
    EXPECT_TRUE(waitUntil([&] { return inHeader() && inHeader() != before; }))
        << "the focus stayed on " << before->objectName().toStdString();
    EXPECT_EQ(evaluate(QStringLiteral("window.keysSeen")).toInt(), 0) << "the key went into the block page";

    // A click into the editor gives it the keys: the header's control gives
    // up the focus once the page has them, and only then is the next key
    // typed (a key the X server routes before the page's process has taken
    // the click still goes to the window that had the keys, as for a user).
    xClick(page->blockView());
    EXPECT_TRUE(waitUntil([&] { return !inHeader(); }, kPageTimeoutMs))
        << "the header's " << nameOf(inHeader()).toStdString() << " kept the focus while the block page has the keys";
    xKeyWithThePointerOver(page->blockView(), "Tab");
    EXPECT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("window.keysSeen")).toInt() > 0; }, kPageTimeoutMs))
        << "the clicked block page got no key";
    EXPECT_FALSE(inHeader()) << "the header took the focus back from the block page";
    leaveCodingPage(editor);
}

// The keys go where the focus shows, whatever was clicked before. In the
// layout with both editors a click into the block page gives it the keys;
// Files opened by a click and closed by Escape (which the page passes on)
// holds the keyboard, marked, and the block page gives the keys back: Space
// opens Files again, and once it is closed, Tab goes on from Files to another
// control of the window. None of these keys reaches the block page.
TEST_F(CodingPageSim, TheKeysActOnFilesAfterAClickIntoTheBlockEditor)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    for (int presses = 0; presses < 3 && page->mode() != CodeModes::BOTH; ++presses)
        ASSERT_TRUE(clickLayoutSwitch(page));
    ASSERT_EQ(page->mode(), CodeModes::BOTH);
    ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
    evaluate(QStringLiteral("window.keysSeen = 0;"
                            "document.addEventListener('keydown', () => { window.keysSeen += 1; }, true); 1"));
    ASSERT_TRUE(activateWindow());

    xClick(page->blockView());
    ASSERT_TRUE(waitUntil([&] { return editor.pageHasKeys(); }, 10000)) << "the click gave the block page no keys";
    IconButtonWidget *files = page->header()->filesButton();
    xClick(files);
    ASSERT_TRUE(waitUntil([&] { return page->filesMenu()->isOpen(); }, 10000)) << "the click did not open Files";
    xKeys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !page->filesMenu()->isOpen() && files->hasFocus(); }, 10000))
        << "Escape left Files open or the keyboard elsewhere: " << nameOf(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(FocusRing::keyboardFocusOn(files)) << "no mark on Files";
    EXPECT_TRUE(waitUntil([&] { return !editor.pageHasKeys(); }, 10000)) << "the block page kept the keys";
    int seen = evaluate(QStringLiteral("window.keysSeen")).toInt();
    // A control of the page other than `other` and the block page comes to hold the keyboard.
    const auto focusMovesOnFrom = [&](const QWidget *other) {
        return waitUntil(
            [&] {
                QWidget *focus = QApplication::focusWidget();
                return focus && focus != other && focus != page->blockView() && page->isAncestorOf(focus);
            },
            10000);
    };

    // The pointer rests over the block page.
    xKeyWithThePointerOver(page->blockView(), "space");
    EXPECT_TRUE(waitUntil([&] { return page->filesMenu()->isOpen(); }, 10000)) << "Space did not open Files";
    xKeys({QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !page->filesMenu()->isOpen() && files->hasFocus(); }, 10000));
    xKeys({QStringLiteral("Tab")});
    EXPECT_TRUE(focusMovesOnFrom(files))
        << "Tab left the keyboard on " << nameOf(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(evaluate(QStringLiteral("window.keysSeen")).toInt(), seen) << "a key went into the block page";

    // A click into the page gives it the keys again. A file dialog opened
    // from Files by clicks and closed by Escape gives them back to the window.
    xClick(page->blockView());
    ASSERT_TRUE(waitUntil([&] { return editor.pageHasKeys(); }, 10000)) << "a second click gave the page no keys";
    xKeyWithThePointerOver(page->blockView(), "Tab");
    EXPECT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("window.keysSeen")).toInt() > seen; }, 10000))
        << "the clicked block page got no key";
    seen = evaluate(QStringLiteral("window.keysSeen")).toInt();
    bool dialogShown = false;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow())
            return;
        dialogShown = true;
        closer.stop();
        xKeys({QStringLiteral("Escape")});
    });
    xClick(files);
    ASSERT_TRUE(waitUntil([&] { return page->filesMenu()->button(QStringLiteral("CodingMenuLocalOpen")); }, 10000));
    closer.start();
    xClick(page->filesMenu()->button(QStringLiteral("CodingMenuLocalOpen")));
    ASSERT_TRUE(waitUntil([&] { return dialogShown && !QApplication::activeModalWidget(); }, kPageTimeoutMs))
        << "the file dialog never showed or stayed";
    ASSERT_TRUE(focusMovesOnFrom(nullptr)) << "no control of the page holds the keyboard";
    EXPECT_TRUE(waitUntil([&] { return !editor.pageHasKeys(); }, 10000)) << "the block page kept the keys";
    QWidget *before = QApplication::focusWidget();
    xKeyWithThePointerOver(page->blockView(), "Tab");
    EXPECT_TRUE(focusMovesOnFrom(before))
        << "Tab left the keyboard on " << nameOf(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(evaluate(QStringLiteral("window.keysSeen")).toInt(), seen) << "a key went into the block page";
    leaveCodingPage(editor);
}

// Escape in the block page with something of its own open, in the editor's
// own process as the application runs it on X11, and with the page in the
// application's window.
TEST_F(CodingPageSim, EscapeClosesWhatTheBlockPageHasOpenBeforeItLeavesThePage)
{
    BlockEditorProcess &editor = useTheEditorsProcess();
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    escapeClosesThePagesOwnBeforeItLeaves(page);
    leaveCodingPage(editor);
}

TEST_F(CodingPageSim, EscapeClosesWhatTheBlockPageInTheWindowHasOpenBeforeItLeavesThePage)
{
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    escapeClosesThePagesOwnBeforeItLeaves(page);
}

// The usual counting program of blocks (change by inside a repeat), with the
// average of a list and a text in title case, uploaded and played: the
// device's Python runs it instead of stopping at its first line.
TEST_F(CodingPageSim, ACountingProgramOfBlocksRunsOnTheDevicesPython)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const QString counting = QStringLiteral(
        R"({"blocks":{"languageVersion":0,"blocks":[{"type":"controls_repeat_ext","x":20,"y":20,)"
        R"("inputs":{"TIMES":{"shadow":{"type":"math_number","fields":{"NUM":3}}},)"
        R"("DO":{"block":{"type":"math_change","fields":{"VAR":{"id":"c"}},)"
        R"("inputs":{"DELTA":{"shadow":{"type":"math_number","fields":{"NUM":1}}}}}}},)"
        R"("next":{"block":{"type":"text_print","inputs":{"TEXT":{"block":{"type":"math_on_list","fields":{"OP":"AVERAGE"},)"
        R"("inputs":{"LIST":{"block":{"type":"lists_create_with","extraState":{"itemCount":2},)"
        R"("inputs":{"ADD0":{"block":{"type":"variables_get","fields":{"VAR":{"id":"c"}}}},)"
        R"("ADD1":{"block":{"type":"math_number","fields":{"NUM":5}}}}}}}}}},)"
        R"("next":{"block":{"type":"text_print","inputs":{"TEXT":{"block":{"type":"text_changeCase",)"
        R"("fields":{"CASE":"TITLECASE"},"inputs":{"TEXT":{"shadow":{"type":"text","fields":{"TEXT":"done"}}}}}}}}}}}}]},)"
        R"("variables":[{"name":"count","id":"c"}]})");
    const auto argument = CodingPage::workspaceArgument(counting);
    ASSERT_TRUE(argument);
    page->loadWorkspace(*argument);
    ASSERT_TRUE(waitUntil([&] { return page->editor()->text().contains(QLatin1String("count")); }, kPageTimeoutMs));

    CodingHeaderBar *header = page->header();
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return header->playButton()->isEnabled(); }));
    click(header->playButton());
    EXPECT_TRUE(waitUntil([&] {
        return header->statusLabel()->text() == QLatin1String("Running code") ||
               header->statusLabel()->text().contains(QLatin1String("Error"));
    }));
    EXPECT_EQ(header->statusLabel()->text(), "Running code") << "program:\n" << page->editor()->text().toStdString();

    ASSERT_TRUE(waitUntil([&] { return header->stopButton()->isEnabled(); }));
    click(header->stopButton());
    ASSERT_TRUE(waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs));
}

// A typed program that prints German, Hebrew and Arabic words: the device's
// shell receives its lines as UTF-8, and the device's kind of Python prints
// each word as it was typed.
TEST_F(CodingPageSim, ATypedProgramInGermanHebrewAndArabicPrintsItsWordsOnTheDevice)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    const QStringList program = {
        QString::fromUtf8("print('Hallo w\u00f6rld')"),
        QString::fromUtf8("# \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"),
        QString::fromUtf8("print('\u05e9\u05dc\u05d5\u05dd')"),
        QString::fromUtf8("print('\u0645\u0631\u062d\u0628\u0627')"),
    };
    ASSERT_NO_FATAL_FAILURE(typeProgram(page, program));

    CodingHeaderBar *header = page->header();
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
    const QStringList received = linesOnTheDevice();
    EXPECT_EQ(received, program);
    EXPECT_EQ(printedByTheDevicesPython(received),
              (QStringList{QString::fromUtf8("Hallo w\u00f6rld"), QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd"),
                           QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627")}));

    ASSERT_TRUE(waitUntil([&] { return header->stopButton()->isEnabled(); }));
    click(header->stopButton());
    EXPECT_TRUE(waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs));
}

// The page left while Upload types a 40-line program (English and Hebrew):
// by Home right after paste mode began, before its first line, and by Home
// and by Escape once part of the program has arrived. The device's shell is
// taken back as Stop takes it: paste mode cancelled, nothing of the program
// run, Python left. Back on the page, Stop is not offered (no red Stop) and
// no "===" shows.
TEST_F(CodingPageSim, LeavingThePageMidUploadTakesTheShellBackWithoutRunningIt)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    QStringList program;
    for (int i = 1; i <= 20; ++i)
        program << QStringLiteral("print('line %1')").arg(i)
                << QString::fromUtf8("# \u05e9\u05d5\u05e8\u05d4 %1").arg(i);
    struct Way {
        const char *name;
        int linesIn; // lines in paste mode when the page is left
        bool escape;
    };
    const Way ways[] = {{"Home before the first line", 0, false}, {"Home", 8, false}, {"Escape", 8, true}};
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeProgram(page, program));
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
        CodingHeaderBar *header = page->header();
        ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
        click(header->uploadButton());
        ASSERT_TRUE(waitUntil(
            [&] {
                return simulator->command(QStringLiteral("shell")) == QLatin1String("ok paste") &&
                       linesOnTheDevice().size() >= way.linesIn;
            },
            kPageTimeoutMs));
        ASSERT_GE(coding->uploadPercent(), 0) << "the upload had ended";
        if (way.escape) {
            ASSERT_TRUE(activateWindow());
            pressKey(page, Qt::Key_Escape);
        } else {
            click(header->homeButton());
        }
        ASSERT_TRUE(waitUntil([&] { return shell->router().currentRoute() != QLatin1String("/CodingView"); }));

        EXPECT_TRUE(waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs));
        EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
        EXPECT_EQ(simulator->number(QStringLiteral("shell runs")), 0) << "a part of the program ran";
        EXPECT_LT(linesOnTheDevice().size(), program.size());

        page = openCodingPage();
        ASSERT_NE(page, nullptr);
        settle();
        EXPECT_FALSE(page->header()->stopButton()->isEnabled());
        EXPECT_FALSE(page->header()->statusLabel()->isVisible() &&
                     page->header()->statusLabel()->text().contains(QLatin1String("===")))
            << page->header()->statusLabel()->text().toStdString();
        EXPECT_EQ(coding->pythonSource, program.join(QLatin1Char('\n'))) << "the typed program is kept";
    }
}

// A repeat of the blocks' program whose count is typed anew (3 to 5, then 5
// to 7) and Upload clicked at once, its field's editor still open: the
// device's shell receives the program with the count just typed, and the
// field's editor closes with that count kept.
TEST_F(CodingPageSim, AFieldChangedAndUploadClickedAtOnceSendsTheChangedProgram)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    CodingView *page = openRepeatBlocks();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
    ASSERT_TRUE(activateWindow());
    CodingHeaderBar *header = page->header();

    for (const QString &count : {QStringLiteral("5"), QStringLiteral("7")}) {
        SCOPED_TRACE(count.toStdString());
        ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
        ASSERT_NO_FATAL_FAILURE(typeIntoTheNumberField(page, count));
        ASSERT_TRUE(fieldEditorOpen());
        click(header->uploadButton());
        // The program pasted before stays inserted until this upload's walk begins.
        ASSERT_TRUE(waitUntil([&] { return coding->uploadPercent() >= 0; }, kPageTimeoutMs));
        ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
        const QStringList lines = linesOnTheDevice();
        EXPECT_TRUE(lines.contains(QStringLiteral("for count in range(%1):").arg(count))) << lines.join('|').toStdString();
        EXPECT_FALSE(fieldEditorOpen());
        EXPECT_EQ(evaluate(QStringLiteral("String(Blockly.getMainWorkspace().getAllBlocks(false).filter(function (b) "
                                          "{ return b.type === 'math_number'; })[0].getFieldValue('NUM'))"))
                      .toString(),
                  count);
        EXPECT_TRUE(page->editor()->text().contains(QStringLiteral("range(%1)").arg(count)));
    }

    ASSERT_TRUE(waitUntil([&] { return header->stopButton()->isEnabled(); }));
    click(header->stopButton());
    waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs);
}

// A program typed into the Python layout, then, back in the blocks, the
// repeat's count typed anew and the layout switch clicked at once: the Python
// layout shows the blocks' program with that count, and says that it
// replaced the typed one.
TEST_F(CodingPageSim, AFieldChangedAndTheLayoutSwitchClickedAtOnceShowsItInPython)
{
    CodingView *page = openRepeatBlocks();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeProgram(page, {QStringLiteral("print('typed')")}));
    CodingHeaderBar *header = page->header();
    for (CodeModes next : {CodeModes::BOTH, CodeModes::BLOCKLY}) {
        ASSERT_TRUE(clickLayoutSwitch(page));
        ASSERT_EQ(page->mode(), next);
    }
    ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));

    ASSERT_NO_FATAL_FAILURE(typeIntoTheNumberField(page, QStringLiteral("6")));
    ASSERT_TRUE(fieldEditorOpen());
    click(header->layoutButton());
    ASSERT_TRUE(waitUntil([&] { return page->mode() == CodeModes::PYTHON; }));
    EXPECT_TRUE(page->editor()->text().contains(QLatin1String("for count in range(6):")))
        << page->editor()->text().toStdString();
    EXPECT_FALSE(page->editor()->text().contains(QLatin1String("typed")));
    EXPECT_EQ(page->program(), page->editor()->text());
    EXPECT_TRUE(page->messageBar()->isVisible());
    EXPECT_EQ(page->messageBar()->text(), translate(QStringLiteral("Python_follows_the_blocks")));
}

// The repeat's count typed anew to 5 and Upload clicked, then typed anew to 9
// and Play clicked at once: the device runs nothing, its program not being
// the one shown, and the page says to upload it first; Upload, then Play,
// runs the program shown. Then the cable is pulled while that program runs,
// and the device, still running it, is plugged in again: the header shows
// it running, Play is not offered over it (it would send Ctrl-D into it),
// Stop is, and Stop ends it.
TEST_F(CodingPageSim, PlayRunsOnlyTheProgramShownAndAfterAReplugStopEndsTheRunningOne)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    CodingView *page = openRepeatBlocks();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->blockView() && page->blockView()->isVisible(); }, kPageTimeoutMs));
    ASSERT_TRUE(activateWindow());
    CodingHeaderBar *header = page->header();
    const auto uploadShown = [&](const char *range) {
        ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
        click(header->uploadButton());
        ASSERT_TRUE(waitUntil([&] { return coding->uploadPercent() >= 0; }, kPageTimeoutMs));
        ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
        EXPECT_TRUE(linesOnTheDevice().contains(QLatin1String(range))) << linesOnTheDevice().join('|').toStdString();
    };

    ASSERT_NO_FATAL_FAILURE(typeIntoTheNumberField(page, QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(uploadShown("for count in range(5):"));
    ASSERT_NO_FATAL_FAILURE(typeIntoTheNumberField(page, QStringLiteral("9")));
    ASSERT_TRUE(waitUntil([&] { return header->playButton()->isEnabled(); }));
    click(header->playButton());
    ASSERT_TRUE(waitUntil([&] {
        return page->messageBar()->isVisible() &&
               page->messageBar()->text() == translate(QStringLiteral("Upload_the_shown_program_first"));
    })) << page->messageBar()->text().toStdString();
    EXPECT_TRUE(page->editor()->text().contains(QLatin1String("range(9)")));
    EXPECT_EQ(simulator->number(QStringLiteral("shell runs")), 0) << "Play ran the program of 5";
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok paste");
    EXPECT_FALSE(coding->isRunning());

    ASSERT_NO_FATAL_FAILURE(uploadShown("for count in range(9):"));
    ASSERT_TRUE(waitUntil([&] { return header->playButton()->isEnabled(); }));
    click(header->playButton());
    ASSERT_TRUE(waitUntil([&] { return simulator->number(QStringLiteral("shell runs")) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return header->statusLabel()->text() == QLatin1String("Running code"); }));

    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));
    simulator = std::make_unique<SimulatedDevice>(simulatorOptions());
    ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
    ASSERT_EQ(simulator->command(QStringLiteral("shell running")), "ok");
    // The header is built anew as the device's state changes: the button
    // is found at the click.
    ASSERT_TRUE(waitUntil([&] {
        return header->connectionHeader()->usbButton() && header->connectionHeader()->usbButton()->isVisible();
    }));
    click(header->connectionHeader()->usbButton());
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting() && !device->snNumber().isEmpty(); },
                          kPageTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return header->statusLabel()->text() == QLatin1String("Running code"); }));
    ASSERT_TRUE(waitUntil([&] { return header->stopButton()->isEnabled(); }));
    EXPECT_FALSE(header->playButton()->isEnabled()) << "Play offered over the running program";
    click(header->playButton());
    settle();
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok running");
    click(header->stopButton());
    ASSERT_TRUE(waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs));
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
    EXPECT_FALSE(coding->isRunning());
}

// The header's USB button clicked while Upload types a 40-line program into
// paste mode: the device's shell is taken back as Stop takes it before the
// link closes (paste mode left, nothing of the program run). Connected
// again, the page shows what holds: Stop is not offered, nor Play, with
// nothing pasted; a new Upload pastes the program whole and Play runs it.
TEST_F(CodingPageSim, TheUsbButtonMidUploadTakesTheShellBackBeforeTheLinkCloses)
{
    auto *coding = &CodingController::to();
    ASSERT_TRUE(connectByUsb());
    QStringList program;
    for (int i = 1; i <= 20; ++i)
        program << QStringLiteral("print('line %1')").arg(i) << QStringLiteral("# line %1").arg(i);
    CodingView *page = openCodingPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeProgram(page, program));
    ASSERT_EQ(simulator->command(QStringLiteral("shell msh")), "ok");
    CodingHeaderBar *header = page->header();
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil(
        [&] {
            return simulator->command(QStringLiteral("shell")) == QLatin1String("ok paste") &&
                   linesOnTheDevice().size() >= 8;
        },
        kPageTimeoutMs));
    ASSERT_GE(coding->uploadPercent(), 0) << "the upload had ended";

    // The header is built anew as the device's state changes: the button
    // is found at the click.
    click(header->connectionHeader()->usbButton());
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }, kPageTimeoutMs));
    EXPECT_EQ(simulator->command(QStringLiteral("shell")), "ok off");
    EXPECT_EQ(simulator->number(QStringLiteral("shell runs")), 0) << "a part of the program ran";
    EXPECT_LT(linesOnTheDevice().size(), program.size());

    // The button stays greyed (and takes no press) until the bar is built
    // again after the user's end of the link, a turn after the device has
    // gone: the user presses it once it can act.
    ASSERT_TRUE(waitUntil([&] { return header->connectionHeader()->usbButton() &&
                                       header->connectionHeader()->usbButton()->isVisible() &&
                                       header->connectionHeader()->usbButton()->isEnabled(); }));
    click(header->connectionHeader()->usbButton());
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting() && !device->snNumber().isEmpty(); },
                          kPageTimeoutMs));
    settle();
    EXPECT_FALSE(header->stopButton()->isEnabled()) << "a stale Stop";
    EXPECT_FALSE(header->playButton()->isEnabled()) << "Play with nothing pasted";
    ASSERT_TRUE(waitUntil([&] { return header->uploadButton()->isEnabled(); }));
    click(header->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return coding->isInsertedCode() && coding->uploadPercent() == -1; }, kPageTimeoutMs));
    EXPECT_EQ(linesOnTheDevice(), program);
    ASSERT_TRUE(waitUntil([&] { return header->playButton()->isEnabled(); }));
    click(header->playButton());
    EXPECT_TRUE(waitUntil([&] { return simulator->number(QStringLiteral("shell runs")) == 1; }));

    ASSERT_TRUE(waitUntil([&] { return header->stopButton()->isEnabled(); }));
    click(header->stopButton());
    waitUntil([&] { return !coding->stopInAction() && !coding->isPythonMode(); }, kPageTimeoutMs);
}
