// The application library as the host loads it (the real libapp.so from the
// data folder, in a process that links none of the application's code), under
// Xvfb. On the X window system the coding page's block editor runs in a
// process of its own that joins its window to the page's: it takes real mouse
// and keyboard input from the X server, and it ends with the page, leaving
// nothing of the web engine behind. Where no foreign window can be embedded
// (offscreen), the web view comes in with the coding page's module instead.

#include "support/ProcessTree.h"
#include "support/UserInput.h"

#include "coding/screens/BlockEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QProcess>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>
#include <private/qwidget_p.h>

#include <csignal>
#include <memory>
#include <optional>
#include <utility>
#include <unistd.h>

using namespace brenlow;

namespace {

constexpr int kTimeout = 60000;

using AppMain = QWidget *(*)(int, const char *const *);
using AppStop = void (*)();
using Ensure = BlockEditor &(*)();

bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

QWidget *visible(QWidget *root, const QString &name)
{
    for (auto *widget : root->findChildren<QWidget *>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

bool anyWidgetNamed(const QString &name)
{
    for (auto *widget : QApplication::allWidgets())
        if (widget->objectName() == name)
            return true;
    return false;
}

// The processes below this one (the editor's process and the web engine's helpers).
QList<qint64> descendants()
{
    QList<qint64> tree = test::processTree(::getpid());
    tree.removeFirst();
    return tree;
}

qint64 editorProcess()
{
    for (qint64 pid : descendants())
        if (test::commandLine(pid).contains("velmora-blocks"))
            return pid;
    return 0;
}

// The application library loaded and shown in a window at the screen's
// top-left corner (no window manager moves it under Xvfb).
class AppLibraryRun {
public:
    explicit AppLibraryRun(const char *platform)
    {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox"); // the sandbox cannot start as root
        if (platform) {
            // A screen as large as the window (the offscreen platform's own is 800×800).
            QByteArray name = platform;
            if (name == "offscreen" && m_screens.open()) {
                m_screens.write(R"({"screens":[{"name":"Screen","x":0,"y":0,"width":1400,"height":760,)"
                                R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
                m_screens.flush();
                name += ":configfile=" + m_screens.fileName().toLocal8Bit();
            }
            qputenv("QT_QPA_PLATFORM", name);
        }
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        m_library.setFileName(QDir(QStringLiteral(BRENLOW_DATA_DIR)).filePath(QStringLiteral("libapp.so")));
    }
    ~AppLibraryRun()
    {
        if (m_stop)
            m_stop();
        window.reset();
    }

    // Starts the application in the window; the root view, or null.
    QWidget *start()
    {
        if (!m_library.load())
            return nullptr;
        auto appMain = reinterpret_cast<AppMain>(m_library.resolve("brenlow_app_main"));
        m_stop = reinterpret_cast<AppStop>(m_library.resolve("brenlow_app_stop"));
        m_ensure = reinterpret_cast<Ensure>(m_library.resolve("_ZN7brenlow11BlockEditor6ensureEv"));
        if (!appMain || !m_stop || !m_ensure)
            return nullptr;
        const char *arguments[] = {"app_library_web_tests"};
        QWidget *root = appMain(1, arguments);
        if (!root)
            return nullptr;
        window = std::make_unique<QWidget>();
        root->setParent(window.get());
        window->move(0, 0);
        window->resize(1400, 760);
        root->resize(window->size());
        window->show();
        return QTest::qWaitForWindowExposed(window.get()) ? root : nullptr;
    }

    // A script evaluated in the page through the application's block editor.
    QVariant evaluate(const QString &script)
    {
        // An answer after the time-out has somewhere to go.
        auto result = std::make_shared<std::optional<QVariant>>();
        m_ensure().evaluate(script, [result](const QVariant &value) { *result = value; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, kTimeout)) << script.toStdString();
        return result->value_or(QVariant());
    }
    bool pageReady() { return evaluate(QStringLiteral("!!window.isBlockEditorReady && isBlockEditorReady()")).toBool(); }
    // Waits until the page has drawn two animation frames from now, so that
    // what it showed before has gone out to the screen.
    bool pageDrewTwoFrames()
    {
        evaluate(QStringLiteral("window.drawnFrames = 0; requestAnimationFrame(function () {"
                                " requestAnimationFrame(function () { window.drawnFrames = 2; }); }); 1"));
        return QTest::qWaitFor([&] { return evaluate(QStringLiteral("window.drawnFrames")).toInt() == 2; }, kTimeout);
    }

    std::unique_ptr<QWidget> window;

private:
    int m_argc = 1;
    char m_name[32] = "app_library_web_tests";
    char *m_argv[2] = {m_name, nullptr};
    QTemporaryFile m_screens;
    std::unique_ptr<QApplication> m_app;
    QLibrary m_library;
    AppStop m_stop = nullptr;
    Ensure m_ensure = nullptr;
};

// From the landing page, or from the section page that leaving the coding page returns to.
void openCodingPage(QWidget *root)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible(root, QStringLiteral("CodingView")); }, kTimeout));
    if (!visible(root, QStringLiteral("LottieButton_CODING"))) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return visible(root, QStringLiteral("LottieButton_ENGINEERING")); }, kTimeout));
        test::click(visible(root, QStringLiteral("LottieButton_ENGINEERING")));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("LottieButton_CODING")); }, kTimeout));
    test::click(visible(root, QStringLiteral("LottieButton_CODING")));
}

// Real X input through the XTest extension: the X server delivers it to
// whichever window is under the pointer or holds the keyboard focus.
void xdotool(const QStringList &arguments)
{
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

void xClick(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(test::centreOf(widget));
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// A point of the page (its viewport's coordinates) on the screen.
QPoint onScreen(QWidget *pageWindow, const QPointF &inPage)
{
    return pageWindow->mapToGlobal(inPage.toPoint());
}

QPointF pointOf(const QVariant &json)
{
    const QJsonArray xy = QJsonDocument::fromJson(json.toString().toUtf8()).array();
    return {xy.at(0).toDouble(), xy.at(1).toDouble()};
}

// What the X server shows in an area of the screen (every window's pixels).
QImage screenPixels(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The share of pixels that two pictures of one area have alike.
double sameShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            same += a.pixel(x, y) == b.pixel(x, y);
    return double(same) / (qint64(a.width()) * a.height());
}

const QString kBlock = QStringLiteral("Blockly.getMainWorkspace().getTopBlocks()[0]");

} // namespace

TEST(AppLibrary, RunsTheBlockEditorInAProcessOfItsOwnThatTakesRealInputAndEndsWithThePage)
{
    AppLibraryRun run(nullptr);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under Xvfb";
    QWidget *root = run.start();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(editorProcess(), 0);

    openCodingPage(root);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("BlockEditorWindow")); }, kTimeout))
        << "the editor's page loads in its window on the coding page";
    const qint64 first = editorProcess();
    ASSERT_NE(first, 0) << "the block editor runs in a process of its own";
    EXPECT_FALSE(mapped("libQt6WebEngineCore")) << "the web engine stays out of the application's process";
    EXPECT_FALSE(QWidgetPrivate::get(run.window.get())->usesRhiFlush) << "the window keeps flushing its pixels directly";
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.pageReady(); }, kTimeout));
    QWidget *pageWindow = visible(root, QStringLiteral("BlockEditorWindow"));

    // A text block on the workspace, then moved by a real drag on its left edge.
    run.evaluate(QStringLiteral(R"(readJsonFromHost({"blocks":{"languageVersion":0,"blocks":[)"
                                R"({"type":"text","x":120,"y":120,"fields":{"TEXT":"abc"}}]}}))"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.evaluate(kBlock + QStringLiteral(".getFieldValue('TEXT')")) == "abc"; },
                                kTimeout));
    const QString where = QStringLiteral("(() => { const r = %1.getBoundingClientRect(); "
                                         "return JSON.stringify([r.x + %2, r.y + r.height / 2]); })()");
    const QPointF before = pointOf(run.evaluate(where.arg(kBlock + QStringLiteral(".getSvgRoot()"), QStringLiteral("4"))));
    const QPoint grab = onScreen(pageWindow, before);
    xdotool({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 10; ++step)
        xdotool({QStringLiteral("mousemove"), QString::number(grab.x() + 15 * step), QString::number(grab.y() + 8 * step)});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QPointF after =
                pointOf(run.evaluate(where.arg(kBlock + QStringLiteral(".getSvgRoot()"), QStringLiteral("4"))));
            return after.x() > before.x() + 100 && after.y() > before.y() + 50;
        },
        kTimeout))
        << "the block follows the drag";

    // A click into the block's field opens its editor, and typed keys reach
    // it. A click that lands while the dropped block still settles on the
    // grid opens nothing: the user clicks again.
    const auto editorOpen = [&] {
        return run.evaluate(QStringLiteral("!!document.querySelector('.blocklyHtmlInput')")).toBool();
    };
    for (int attempt = 0; attempt < 5 && !editorOpen(); ++attempt) {
        const QPoint field = onScreen(
            pageWindow, pointOf(run.evaluate(where.arg(kBlock + QStringLiteral(".getField('TEXT').getSvgRoot()"),
                                                       QStringLiteral("r.width / 2")))));
        xdotool({QStringLiteral("mousemove"), QString::number(field.x()), QString::number(field.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        (void)QTest::qWaitFor(editorOpen, 2000);
    }
    ASSERT_TRUE(editorOpen()) << "the field's editor opens on a click";
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("typed here")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run.evaluate(kBlock + QStringLiteral(".getFieldValue('TEXT')")) == "typed here"; }, kTimeout))
        << "typed text reaches the page: " << run.evaluate(kBlock + QStringLiteral(".getFieldValue('TEXT')")).toString().toStdString();

    // Escape leaves the coding page even while the page's window has the
    // keyboard, and leaving ends the process and every helper of the web engine.
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([] { return descendants().isEmpty(); }, kTimeout)) << "no process is left";
    EXPECT_FALSE(anyWidgetNamed(QStringLiteral("BlockEditorView")));

    // The next visit starts a new process, and the workspace comes back in it.
    openCodingPage(root);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("BlockEditorWindow")); }, kTimeout));
    const qint64 second = editorProcess();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return run.pageReady() &&
                   run.evaluate(QStringLiteral("JSON.stringify(sendJsonToHost())")).toString().contains("typed here");
        },
        kTimeout))
        << "the workspace is kept across visits";

    // Under the Files menu a picture of the page stands in for its window
    // (which, as another program's, would cover the menu): the screen shows
    // the same page.
    pageWindow = visible(root, QStringLiteral("BlockEditorWindow"));
    // The page's right half: the menu opens over its left.
    const QRect area(pageWindow->mapToGlobal(QPoint(pageWindow->width() / 2, 0)),
                     QSize(pageWindow->width() / 2, pageWindow->height()));
    // The page as shown once it has settled: the same pixels before and after
    // it drew two more frames (its workspace reloaded and drawn).
    QImage shown = screenPixels(area);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return run.pageDrewTwoFrames() && std::exchange(shown, screenPixels(area)) == shown; }, kTimeout));
    // A real click: the keyboard comes back from the page's window to the application's.
    xClick(visible(root, QStringLiteral("CodingFiles")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return visible(root, QStringLiteral("CodingOverlayPicture")) &&
                   !visible(root, QStringLiteral("BlockEditorWindow"));
        },
        kTimeout));
    // The picture's paint reaches the X server.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sameShare(shown, screenPixels(area)) > 0.95; }, kTimeout))
        << "share alike: " << sameShare(shown, screenPixels(area));
    // A click beside the menu closes it.
    xClick(visible(root, QStringLiteral("CodingOverlayPicture")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("BlockEditorWindow")); }, kTimeout))
        << "the page's window comes back when the menu closes";

    // The process ending on its own: scripts fail, the block area stays empty,
    // and the next visit starts a new one.
    ::kill(pid_t(second), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(root, QStringLiteral("BlockEditorWindow")); }, kTimeout));
    EXPECT_FALSE(run.evaluate(QStringLiteral("1 + 1")).isValid());
    EXPECT_TRUE(visible(root, QStringLiteral("CodingView")));
    test::click(visible(root, QStringLiteral("CodingHome")));
    EXPECT_TRUE(QTest::qWaitFor([] { return descendants().isEmpty(); }, kTimeout));
    openCodingPage(root);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("BlockEditorWindow")); }, kTimeout));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.pageReady(); }, kTimeout));
    EXPECT_EQ(run.evaluate(QStringLiteral("1 + 1")), QVariant(2));
}

TEST(AppLibrary, LoadsTheWebEngineModuleWithTheCodingPageWhereNoWindowCanBeEmbedded)
{
    AppLibraryRun run("offscreen");
    QWidget *root = run.start();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(mapped("libQt6WebEngineCore")) << "the landing page runs without the web engine";
    EXPECT_FALSE(mapped("libblockeditor"));

    openCodingPage(root);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("BlockEditorView")); }, kTimeout))
        << "the block editor's page loads from the module";
    EXPECT_TRUE(mapped("libblockeditor"));
    EXPECT_TRUE(mapped("libQt6WebEngineCore"));
    EXPECT_EQ(editorProcess(), 0);

    test::click(visible(root, QStringLiteral("CodingHome")));
    EXPECT_TRUE(QTest::qWaitFor([] { return !anyWidgetNamed(QStringLiteral("BlockEditorView")); }, kTimeout))
        << "the web view ends when the coding page is left";
}
