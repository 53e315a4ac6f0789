// The screenshot tour: the application with its real USB link, connected to
// the device simulator, walks every step and saves one PNG per settled page to
// the folder given on the command line. Any step that cannot be shown fails the
// run (exit code 1). With FIRST and END it walks only the steps from FIRST
// (counted from 1, as the pictures are) up to END, exclusive, so that parts of
// the tour run side by side, each with a simulator of its own.

#include "TourSteps.h"
#include "SensingTourSteps.h"
#include "ControlTour.h"
#include "LanguageTourSteps.h"
#include "DataLoggingTour.h"
#include "LineChartTour.h"
#include "NoticeTour.h"
#include "ShellTour.h"
#include "TourInput.h"
#include "TourSimulator.h"

#include "app/Composition.h"
#include "coding/CodingController.h"
#include "control/ControlController.h"
#include "core/QtScheduler.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/ble/BluetoothController.h"
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
#include "device/ble/FakeBleCentral.h"
#endif
#include "device/usb/UsbConnection.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/PdfController.h"
#include "app/ModeRoutes.h"
#include "settings/files/AssetBundle.h"
#include "shell/start/LandingStart.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/ShellServices.h"
#include "shell/WindowControl.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/PlatformMotion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QScreen>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <limits>

using namespace brenlow;

namespace {

// The user's folders of the tour: a fresh temporary tree.
class TourLocations : public Locations {
public:
    explicit TourLocations(QString root) : m_root(std::move(root)) {}
    QString documents() const override { return m_root + QStringLiteral("/Documents"); }
    QString downloads() const override { return m_root + QStringLiteral("/Downloads"); }

private:
    QString m_root;
};

QString sampleLessonPlan(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Lesson 1.pdf"));
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Lesson 1"));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(28);
    painter.setFont(font);
    painter.drawText(QRect(0, 400, writer.width(), 1200), Qt::AlignHCenter, QStringLiteral("Lesson 1: Measuring light"));
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(QRect(600, 1800, writer.width() - 1200, 4000), Qt::TextWordWrap,
                     QStringLiteral("Connect the device, open Sensing and watch the light value change as you cover "
                                    "the sensor with your hand. Write down the lowest and the highest value."));
    return path;
}

class Tour : public QObject {
public:
    Tour(QWidget *window, Router &router, QString outDir, std::size_t first, std::size_t end)
        : m_window(window), m_router(router), m_outDir(std::move(outDir)), m_steps(tour::tourSteps()),
          m_index(std::min(first, m_steps.size())), m_end(std::min(end, m_steps.size()))
    {
    }

    void start()
    {
        // A control that is hidden or covered where the tour clicks, and a
        // wait of a step that times out, fail the step and the run.
        test::setInputFailureHandler([this](const QString &message) { fail(message); });
        tour::failureSink() = [this](const QString &message) { fail(message); };
        // The device's readings stand still and its recordings send the
        // samples asked for, so that every run takes the same pictures.
        if (!tour::askSimulator("steady on"))
            ++m_failures;
        // The home page's start step (after its first frame) reads the
        // settings file and switches to its language; the first picture's
        // language is chosen after that, or the step would undo it.
        if (QWidget *home = m_router.top())
            home->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { waitForDevice(0); });
    }
    void setShellTour(tour::ShellTour *shell) { m_shell = shell; }
    int failures() const { return m_failures; }

private:
    // The longest that the actions of one step may take, all waits included.
    static constexpr int kStepActionsMs = 10 * tour::kWaitMs;

    void fail(const QString &message)
    {
        std::fprintf(stderr, "tour: step %s: %s\n", qPrintable(m_steps[std::min(m_index, m_steps.size() - 1)].name),
                     qPrintable(message));
        ++m_failures;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            m_homePainted = true;
        }
        return false;
    }

    // Waits (by event-loop turns with a generous limit) for the USB handshake
    // and the home page's start step; the run fails when either never comes.
    void waitForDevice(int tries)
    {
        if (tries == 0)
            m_deviceWait.start();
        const bool late = m_deviceWait.elapsed() >= 2 * tour::kWaitMs;
        auto &device = Registry::get<DeviceController>();
        if (!m_started && (!m_homePainted || !QFile::exists(LandingStart::settingsFilePath())) && !late) {
            QTimer::singleShot(100, this, [this, tries] { waitForDevice(tries + 1); });
            return;
        }
        if (!m_started) {
            if (late)
                fail(QStringLiteral("the home page's start step did not happen"));
            m_started = true;
            // The start step runs on the turn after the first frame: one turn later, it has.
            QTimer::singleShot(0, this, [this] { waitForDevice(0); });
            return;
        }
        if (device.connectionType().isEmpty() && !late) {
            QTimer::singleShot(100, this, [this, tries] { waitForDevice(tries + 1); });
            return;
        }
        if (device.connectionType().isEmpty())
            fail(QStringLiteral("no device connected; pictures show the unconnected state"));
        next();
    }

    void next()
    {
        // A file dialog of the step before closes with Escape.
        bool dialogClosed = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QFileDialog *>(top) && top->isVisible()) {
                test::pressKey(top, Qt::Key_Escape);
                dialogClosed = true;
            }
        // One step never runs inside another: the next one begins once every
        // action of the step before has run and the click that opened its
        // dialog has returned (this turn may be one of the dialog's own loop),
        // on a later turn than the one that closed the dialog.
        if (dialogClosed || tour::preparing() > 0 || tour::clicking() > 0) {
            if (!m_leftovers.isValid())
                m_leftovers.start();
            if (m_leftovers.elapsed() < kStepActionsMs) {
                QTimer::singleShot(25, this, [this] { next(); });
                return;
            }
            fail(QStringLiteral("the actions of the step before never ended; the tour stops"));
            QApplication::exit(1);
            return;
        }
        m_leftovers.invalidate();
        // A dialog step that unplugged the device plugs it in again first.
        if (m_shell && m_shell->restore([this] { waitForDevice(0); }))
            return;
        // A program that a picture started on the device is stopped by the page's Stop.
        if (auto &coding = Registry::get<CodingController>(); coding.isRunning()) {
            if (tour::clickNamed(tour::Scope([this] { return m_router.top(); }), QStringLiteral("CodingStop")))
                tour::waitFor("the program stopped", [&coding] { return !coding.isRunning(); });
        }
        while (m_router.depth() > 1)
            m_router.pop();
        // The pages that left go now, as they have gone by the time a user
        // opens the next one (a coding page still there would end the block
        // editor that the next coding page has taken over).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Registry::get<ControlController>().closeNotice();
        // Menus and popups of the step before close, as a click beside them would close them.
        for (auto *popup : m_window->findChildren<CustomPointedPopup2 *>())
            if (popup->isShown())
                popup->dismiss();
        // Those of a page that has just left go with it on the next turn; hidden until then.
        for (QWidget *layer : m_window->findChildren<QWidget *>(QStringLiteral("CustomPointedPopup2")))
            layer->hide();
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (m_index >= m_end) {
            QApplication::exit(m_failures ? 1 : 0);
            return;
        }
        const tour::TourStep &step = m_steps[m_index];
        LandingController::to().setLanguage(step.language);
        bool shown = true;
        if (step.route.startsWith(QLatin1String("notice:"))) {
            shown = tour::showDeviceModeNotice(m_router, m_shell, step.route.section(QLatin1Char(':'), 1));
        } else if (step.route.startsWith(QLatin1String("datalogging:"))) {
            shown = tour::showDataLoggingStep(m_router, step.route.section(QLatin1Char(':'), 1));
        } else if (step.route.startsWith(QLatin1String("dialog:"))) {
            // The shell's dialogs, opened as their header buttons open them.
            shown = m_shell && m_shell->show(step.route.section(QLatin1Char(':'), 1));
        } else if (step.route != QLatin1String("/")) {
            // "unplugged:<route>": the page with the device disconnected first.
            QString route = step.route;
            if (route.startsWith(QLatin1String("unplugged:"))) {
                route = route.section(QLatin1Char(':'), 1);
                if (!m_shell || !m_shell->unplug())
                    ++m_failures;
            }
            QWidget *page = tour::reach(m_router, route);
            shown = page != nullptr;
            if (page && step.prepare)
                step.prepare(page);
        }
        if (!shown) {
            std::fprintf(stderr, "tour: step %s: %s cannot be shown\n", qPrintable(step.name), qPrintable(step.route));
            ++m_failures;
            ++m_index;
            QTimer::singleShot(0, this, [this] { next(); });
            return;
        }
        // Settled: the step's own actions have run, then the slide-in of a
        // notice and the first layout passes are over.
        m_actions.start();
        settle();
    }

    // Waits, a turn at a time, until every action of the step has run (or
    // holds the modal dialog that is the picture), then lets the page settle.
    void settle()
    {
        if (!tour::stepActionsDone()) {
            if (m_actions.elapsed() < kStepActionsMs) {
                QTimer::singleShot(25, this, [this] { settle(); });
                return;
            }
            fail(QStringLiteral("the step's actions did not end"));
        }
        QTimer::singleShot(m_steps[m_index].settleMs, this, [this] { capture(); });
    }

    void capture()
    {
        const tour::TourStep &step = m_steps[m_index];
        const QString file = QDir(m_outDir).filePath(
            QStringLiteral("%1-%2.png").arg(m_index + 1, 2, 10, QLatin1Char('0')).arg(step.name));
        // A page that rebuilt its rows on this turn of the event loop shows
        // and lays them out before it paints, as on the screen: the picture
        // waits for that too.
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        const QPixmap picture = step.grabScreen && m_window->screen() ? m_window->screen()->grabWindow(0)
                                                                      : m_window->grab();
        if (!picture.save(file)) {
            fail(QStringLiteral("cannot save %1").arg(file));
        } else {
            // Each line as it is taken: a run that dies still says how far it came.
            std::printf("tour: %s\n", qPrintable(file));
            std::fflush(stdout);
        }
        ++m_index;
        // The next step from a turn of its own, never from inside this one
        // (which may be a modal dialog's loop).
        QTimer::singleShot(0, this, [this] { next(); });
    }

    tour::ShellTour *m_shell = nullptr;
    bool m_homePainted = false;
    bool m_started = false;
    QWidget *m_window;
    Router &m_router;
    QString m_outDir;
    std::vector<tour::TourStep> m_steps;
    std::size_t m_index = 0;
    std::size_t m_end = 0;
    int m_failures = 0;
    QElapsedTimer m_actions;
    QElapsedTimer m_leftovers;
    QElapsedTimer m_deviceWait;
};

} // namespace

int main(int argc, char **argv)
{
    // The coding page's web view shares its drawing contexts with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRENLOW_VERSION_TEXT));
    // A text field's caret stands still instead of blinking, so that a picture
    // of a field with the keyboard is the same in every run.
    QApplication::setCursorFlashTime(0);
    const QStringList args = app.arguments();
    std::size_t first = 1;
    std::size_t end = std::numeric_limits<std::size_t>::max();
    bool numbers = true;
    if (args.size() == 5) {
        first = args[3].toULongLong(&numbers);
        bool endNumber = false;
        end = args[4].toULongLong(&endNumber);
        numbers = numbers && endNumber && first >= 1 && end > first;
    }
    if ((args.size() != 3 && args.size() != 5) || !numbers) {
        std::fprintf(stderr, "usage: tour DATA_DIR OUT_DIR [FIRST END]\n");
        return 2;
    }
    QDir().mkpath(args[2]);
    // The user's folders: a fixed place when the script gives one (the file
    // dialogs show its path), else a fresh temporary folder.
    QTemporaryDir temporaryHome;
    const QString homePath = qEnvironmentVariableIsSet("BRENLOW_TOUR_HOME") ? qEnvironmentVariable("BRENLOW_TOUR_HOME")
                                                                            : temporaryHome.path();

    Registry registry;
    CompositionParts parts;
    parts.dataDir = args[1];
    BleCentral *bleCentral = nullptr;
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
    // The tests' central (no machine that runs the tour has a Bluetooth
    // adapter); it goes before the registry's scheduler, which it uses.
    brenlow::test::FakeBleCentral central;
    bleCentral = &central;
#endif
    parts.bleCentral = bleCentral;
    parts.shellServices = [&homePath] {
        // The tour's own folders in place of the user's.
        Registry::put<Locations>(std::make_unique<TourLocations>(homePath));
        tour::installPicturePicker();
        // The tour's desktop asks for no animations: the tiles stand still,
        // so that every run takes the same pictures.
        Registry::create<PlatformMotion>().setReduceAnimations(true);
        installShellServices();
    };
    composeApplication(std::move(parts));
    BluetoothController::to().init();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *root = new QWidget(&window);
    root->setObjectName(QStringLiteral("RootView"));
    layout->addWidget(root);
    Shell shell(root, installModeRoutes);
    shell.showHome(QStringLiteral("en_US"));
    WidgetWindowControl control(&window);
    runWindowReadyStep(control, QCoreApplication::applicationVersion());
    // The pictures are taken at the smallest window size.
    window.setWindowState(Qt::WindowNoState);
    window.resize(kWindowMinimumSize);

    const QString plans = QDir(homePath).filePath(QStringLiteral("Documents/Corbanel/Brenlow/Control/en/Lesson plans"));
    QDir().mkpath(plans);
    PdfController::to().setPdfPath(sampleLessonPlan(plans));

    UsbConnection::to().connect();
    Tour tour(&window, shell.router(), args[2], first - 1, end - 1);
    tour::ShellTour shellTour(shell.router(), bleCentral);
    tour.setShellTour(&shellTour);
    tour.start();
    const int code = app.exec();
    return code == 0 && tour.failures() == 0 ? 0 : 1;
}
