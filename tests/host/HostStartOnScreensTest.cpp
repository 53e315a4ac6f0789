// The real start-up path in this process, as velmora runs it: the host's window
// and its window-control table (this executable exports them as velmora does),
// the application library's entry point, and the window-ready step that the
// application runs through the table after its first frame. The offscreen
// platform has two screens side by side: a small one of 1100 × 700 and a large
// one of 1920 × 1080; the window opens on the screen under the pointer.

#include "host/HostWindow.h"
#include "host/WindowApi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QSize &s, std::ostream *os) { *os << s.width() << "x" << s.height(); }
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
}
QT_END_NAMESPACE

extern "C" QWidget *brenlow_app_main(int argc, const char *const *argv);
extern "C" void brenlow_app_stop();

namespace {

constexpr int kTimeoutMs = 30000;

QTemporaryDir &home()
{
    static QTemporaryDir dir;
    return dir;
}

// The application, made once for the process with the two screens; the
// user's folders are a temporary home.
QApplication &app()
{
    static QTemporaryFile screens;
    static int argc = 1;
    static char name[] = "host_start_tests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the toolkit's input devices go with the process.
    static QApplication *instance = [] {
        if (screens.open()) {
            screens.write(R"({"screens":[)"
                          R"({"name":"Small","x":0,"y":0,"width":1100,"height":700,)"
                          R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
                          R"({"name":"Large","x":1100,"y":0,"width":1920,"height":1080,)"
                          R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
            screens.flush();
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
        qputenv("HOME", home().path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home().filePath("config").toLocal8Bit());
        return new QApplication(argc, argv);
    }();
    return *instance;
}

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// The language that the application finds in its settings file at start.
bool chooseLanguage(const char *code)
{
    const QString folder = home().filePath("Documents/Corbanel/Brenlow/SettingsData");
    QFile file(QDir(folder).filePath("settingsData.json"));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QByteArray(R"({"language":")") + code + R"("})") > 0;
}

QWidget *visibleNamed(QWidget *scope, const char *name)
{
    for (QWidget *widget : scope->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

QRect globalRect(const QWidget *widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// velmora's window with the application in it, started as velmora starts it.
class AppRun {
public:
    AppRun()
    {
        window.createWindow(QString::fromLatin1(kHostWindowTitle), kHostWindowOrigin, kHostWindowSize);
        setHostWindow(&window);
        const char *arguments[] = {"host_start_tests"};
        root = brenlow_app_main(1, arguments);
        if (root) {
            window.embedView(root);
            window.requestShow();
        }
    }
    ~AppRun()
    {
        window.releaseView();
        setHostWindow(nullptr);
        brenlow_app_stop();
    }

    HostWindow window;
    QWidget *root = nullptr;
};

class HostStartOnScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app();
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the platform was given two screens";
    }
};

// On a screen smaller than the window's minimum the window takes the screen's
// available area, with its header and the USB and Bluetooth buttons on the
// screen, in every language, maximised and restored alike; on a larger screen
// the minimum and the size of 1400 × 760 hold.
TEST_F(HostStartOnScreens, TheWindowFitsTheScreenWithItsHeaderInSight)
{
    struct Case {
        const char *screen, *language;
        QSize size; // the size asked for, where the area holds it
    } cases[] = {
        {"Small", "en", {1400, 760}}, {"Small", "de", {1400, 760}}, {"Small", "he", {1400, 760}},
        {"Small", "ar", {1400, 760}}, {"Large", "en", {1400, 760}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.language);
        QScreen *screen = screenNamed(QString::fromLatin1(c.screen));
        ASSERT_NE(screen, nullptr);
        const QRect area = screen->availableGeometry();
        QCursor::setPos(area.center());
        ASSERT_TRUE(chooseLanguage(c.language));

        AppRun run;
        ASSERT_NE(run.root, nullptr);
        HostWindow &window = run.window;
        // The window-ready step ends by titling the window with the version.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowTitle().startsWith("Brenlow ("); }, kTimeoutMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.isVisible() && (window.windowState() & Qt::WindowMaximized); }, kTimeoutMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(window.screen(), screen);
        const QSize frame = window.frameGeometry().size() - window.size();
        const QSize fitting = c.size.boundedTo(area.size() - frame);
        // A window system never makes the window smaller than its minimum.
        EXPECT_EQ(window.minimumSize(), fitting);

        const auto headerInSight = [&] {
            for (const char *name : {"HeaderTitle", "HeaderUsbButton", "HeaderBluetoothButton"}) {
                QWidget *widget = visibleNamed(run.root, name);
                ASSERT_NE(widget, nullptr) << name;
                EXPECT_TRUE(area.contains(globalRect(widget))) << name << " is off the screen";
            }
        };
        // Maximised, the window covers the area, frame included.
        EXPECT_EQ(window.frameGeometry(), area);
        headerInSight();

        // Restored by the window system, it keeps to the area: its own size
        // where the area holds it, at the top of the area.
        window.showNormal();
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(window.frameGeometry())) << "the restored window's frame";
        EXPECT_EQ(window.size(), fitting);
        EXPECT_EQ(window.frameGeometry().top(), area.top());
        headerInSight();
    }
}

} // namespace
