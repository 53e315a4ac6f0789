// The screenshot tour: the application with its real USB link, connected to
// the device simulator, walks every step and saves one PNG per settled page to
// the folder given on the command line. Any step that cannot be shown fails the
// run (exit code 1).

#include "TourSteps.h"

#include "app/Composition.h"
#include "control/ControlController.h"
#include "core/QtScheduler.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/PdfController.h"
#include "settings/files/AssetBundle.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/ShellServices.h"
#include "shell/WindowControl.h"
#include "shell/header/DeviceListModal.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "device/ble/BluetoothConnection.h"
#include "device/ble/BluetoothController.h"
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
#include "device/ble/FakeBleCentral.h"
#endif

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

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

#ifdef BRENLOW_TOUR_FAKE_CENTRAL
using FakeBleCentralPtr = brenlow::test::FakeBleCentral *;
#endif

class Tour : public QObject {
public:
    Tour(QWidget *window, Router &router, QString outDir)
        : m_window(window), m_router(router), m_outDir(std::move(outDir)), m_steps(tour::tourSteps())
    {
    }

    void start() { QTimer::singleShot(0, this, [this] { waitForDevice(0); }); }
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
    void setCentral(FakeBleCentralPtr central) { m_central = central; }
#endif
    int failures() const { return m_failures; }

private:
    // Waits (by event-loop turns with a generous limit) for the USB handshake.
    void waitForDevice(int tries)
    {
        auto &device = Registry::get<DeviceController>();
        if (device.connectionType().isEmpty() && tries < 100) {
            QTimer::singleShot(100, this, [this, tries] { waitForDevice(tries + 1); });
            return;
        }
        if (device.connectionType().isEmpty())
            std::fprintf(stderr, "tour: no device connected; pictures show the unconnected state\n");
        next();
    }

    void next()
    {
        // A step that unplugged the device plugs it in again before the next.
        if (m_popupHeader && m_popupHeader->popup())
            m_popupHeader->popup()->dismiss();
        if (m_reconnectUsb) {
            m_reconnectUsb = false;
            auto &device = Registry::get<DeviceController>();
            if (device.connectionType() == QLatin1String("BLE"))
                BluetoothConnection::to().disconnect(device.deviceId());
            UsbConnection::to().connect();
            QTimer::singleShot(0, this, [this] { waitForDevice(0); });
            return;
        }
        while (m_router.depth() > 1)
            m_router.pop();
        Registry::get<ControlController>().closeNotice();
        if (m_index >= m_steps.size()) {
            QApplication::exit(m_failures ? 1 : 0);
            return;
        }
        const tour::TourStep &step = m_steps[m_index];
        LandingController::to().setLanguage(step.language);
        bool shown = true;
        if (step.route == QLatin1String("notice:stop")) {
            Registry::get<DeviceController>().setMainMode(QStringLiteral("02"));
            Registry::get<ControlController>().showStopMsg();
            Registry::get<DeviceController>().setMainMode(QStringLiteral("00"));
        } else if (step.route.startsWith(QLatin1String("dialog:"))) {
            shown = showTourDialog(step.route);
        } else if (step.route != QLatin1String("/")) {
            shown = m_router.push(step.route) != nullptr;
        }
        if (!shown) {
            std::fprintf(stderr, "tour: step %s: %s cannot be shown\n", qPrintable(step.name), qPrintable(step.route));
            ++m_failures;
            ++m_index;
            QTimer::singleShot(0, this, [this] { next(); });
            return;
        }
        // A step that settles by itself captures when it is ready.
        if (m_captureLater) {
            m_captureLater = false;
            return;
        }
        // Settled: the slide-in of a notice and the first layout passes are over.
        QTimer::singleShot(400, this, [this] { capture(); });
    }

    void capture()
    {
        const tour::TourStep &step = m_steps[m_index];
        const QString file = QDir(m_outDir).filePath(
            QStringLiteral("%1-%2.png").arg(m_index + 1, 2, 10, QLatin1Char('0')).arg(step.name));
        if (!m_window->grab().save(file)) {
            std::fprintf(stderr, "tour: cannot save %s\n", qPrintable(file));
            ++m_failures;
        } else {
            std::printf("tour: %s\n", qPrintable(file));
        }
        ++m_index;
        next();
    }

    // The dialogs of the tour, opened as their buttons open them.
    bool showTourDialog(const QString &route)
    {
        if (route == QLatin1String("dialog:configuration-no-device")) {
            UsbConnection::to().disconnect();
            m_reconnectUsb = true;
        }
        if (route.startsWith(QLatin1String("dialog:configuration"))) {
            auto *header = m_router.top() ? m_router.top()->findChild<HeaderUsbBluetooth *>() : nullptr;
            if (!header)
                return false;
            header->showConfiguration();
            if (m_reconnectUsb) {
                // This picture shows the lower rows and the footer.
                QTimer::singleShot(100, this, [this] {
                    if (auto *rows = m_router.top()->findChild<QScrollArea *>(QStringLiteral("ConfigurationRows")))
                        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
                });
            }
            return m_router.depth() > 1;
        }
        if (route.startsWith(QLatin1String("dialog:device-list")))
            return showDeviceList(route == QLatin1String("dialog:device-list-connected"));
        return false;
    }

    // The Bluetooth device list over the tests' central (no machine that runs
    // the tour has an adapter): searching, or connected to the simulated device.
    bool showDeviceList(bool connected)
    {
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
        QPointer<HeaderUsbBluetooth> header =
            m_router.top() ? m_router.top()->findChild<HeaderUsbBluetooth *>() : nullptr;
        if (!header || !m_central)
            return false;
        UsbConnection::to().disconnect();
        m_reconnectUsb = true;
        m_popupHeader = header;
        m_captureLater = true;
        // The header rebuilds its buttons after the disconnect; press the new one.
        QTimer::singleShot(300, this, [this, header, connected] {
            if (header)
                header->pressBluetooth();
            if (!header || !header->popup()) {
                std::fprintf(stderr, "tour: the device list did not open\n");
                ++m_failures;
                capture();
                return;
            }
            m_central->advertise({m_central->deviceAddress(), QStringLiteral("Velmora 12"), -52, {}});
            m_central->advertise({QStringLiteral("C4:4F:33:12:AB:07"), QStringLiteral("Talvane 7"), -64, {}});
            m_central->advertise({QStringLiteral("C4:4F:33:12:AB:03"), QStringLiteral("Fennick 3"), -71, {}});
            if (!connected) {
                QTimer::singleShot(500, this, [this] { capture(); });
                return;
            }
            QTimer::singleShot(300, this, [this, header] {
                auto *list = header && header->popup() ? header->popup()->layer()->findChild<DeviceListModal *>()
                                                       : nullptr;
                if (list)
                    list->tapRow(m_central->deviceAddress());
                waitForBluetooth(header, 0);
            });
        });
        return true;
#else
        (void)connected;
        return false;
#endif
    }

#ifdef BRENLOW_TOUR_FAKE_CENTRAL
    // Waits for the handshake (the popup closes when the device is ready),
    // then opens the list again to show the connected device.
    void waitForBluetooth(QPointer<HeaderUsbBluetooth> header, int tries)
    {
        auto &device = Registry::get<DeviceController>();
        if (!(device.isReady() && !device.isConnecting()) && tries < 150) {
            QTimer::singleShot(100, this, [this, header, tries] { waitForBluetooth(header, tries + 1); });
            return;
        }
        if (!device.isReady())
            std::fprintf(stderr, "tour: the Bluetooth device did not connect\n");
        if (header && header->popup())
            header->popup()->dismiss();
        QTimer::singleShot(300, this, [this, header] {
            if (header)
                header->pressBluetooth();
            QTimer::singleShot(600, this, [this] { capture(); });
        });
    }

    FakeBleCentralPtr m_central = nullptr;
#endif

    bool m_captureLater = false;
    QPointer<HeaderUsbBluetooth> m_popupHeader;
    bool m_reconnectUsb = false;
    QWidget *m_window;
    Router &m_router;
    QString m_outDir;
    std::vector<tour::TourStep> m_steps;
    std::size_t m_index = 0;
    int m_failures = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRENLOW_VERSION_TEXT));
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tour DATA_DIR OUT_DIR\n");
        return 2;
    }
    QDir().mkpath(args[2]);
    QTemporaryDir home;

    Registry registry;
    CompositionParts parts;
    parts.dataDir = args[1];
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
    // Goes before the registry's scheduler, which it uses.
    brenlow::test::FakeBleCentral central;
    parts.bleCentral = &central;
#endif
    parts.shellServices = [&home] {
        // The tour's own folders in place of the user's.
        Registry::put<Locations>(std::make_unique<TourLocations>(home.path()));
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
    Shell shell(root);
    shell.showHome(QStringLiteral("en_US"));
    WidgetWindowControl control(&window);
    runWindowReadyStep(control, QCoreApplication::applicationVersion());
    // The pictures are taken at the smallest window size.
    window.setWindowState(Qt::WindowNoState);
    window.resize(kWindowMinimumSize);

    const QString plans = QDir(home.path()).filePath(QStringLiteral("Documents/Corbanel/Brenlow/Control/en/Lesson plans"));
    QDir().mkpath(plans);
    PdfController::to().setPdfPath(sampleLessonPlan(plans));

    UsbConnection::to().connect();
    Tour tour(&window, shell.router(), args[2]);
#ifdef BRENLOW_TOUR_FAKE_CENTRAL
    tour.setCentral(&central);
#endif
    tour.start();
    const int code = app.exec();
    return code == 0 && tour.failures() == 0 ? 0 : 1;
}
