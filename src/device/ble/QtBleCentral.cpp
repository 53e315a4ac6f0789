/*
 * Scans for low-energy peripherals and runs one connection at a time, turning Qt's signals into
 * the base class's signals and callbacks. A scan fills m_seen, and connecting looks the address up
 * there, so a peripheral must have been seen before it can be connected. Service discovery then
 * fills m_services, which writing and enabling notifications search, so both return false until it
 * has run. Results come back through the event loop. A new connection first tears down the old
 * controller and its services.
 */
#include "QtBleCentral.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLoggingCategory>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>
#include <QTimer>

#include <vector>

// The "brenlow." prefix matters: ProbeMessages::hold recognises the application's own lines by it
// and lets them through.
Q_LOGGING_CATEGORY(lcQtBle, "brenlow.device.ble.qt")

namespace brenlow {

namespace {

// Lower case without braces is the one form in which UUIDs leave this class and are compared in
// service().
QString uuidText(const QBluetoothUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toLower(); }

QString addressOf(const QBluetoothDeviceInfo &info)
{
    // Platforms that hide addresses name peripherals by a UUID instead.
    return info.address().isNull() ? uuidText(info.deviceUuid()) : info.address().toString();
}

// Qt Bluetooth probes the system's Bluetooth service when the adapter and the
// discovery agent are made and when a scan starts. Without an adapter (a
// container, a desktop without a controller) it says so in a burst of lines,
// some of them outside any logging category. While a probe runs on this
// thread, every line that is not the application's own is held back; the
// owner then either folds the held lines into one line of its own or passes
// them on unchanged. Lines from other threads always pass.
class ProbeMessages {
public:
    // One probe at a time: holder, thread and previous handler are static, so a nested probe would
    // record hold itself as the previous handler.
    ProbeMessages()
    {
        s_holder = this;
        s_thread = QThread::currentThread();
        s_previous = qInstallMessageHandler(&hold);
    }
    ~ProbeMessages()
    {
        // Lines already removed by take() are gone from m_held, so only those nobody folded are
        // passed on here.
        release();
        qInstallMessageHandler(s_previous);
        s_holder = nullptr;
    }
    ProbeMessages(const ProbeMessages &) = delete;
    ProbeMessages &operator=(const ProbeMessages &) = delete;

    // The held lines' texts, in order; they are not passed on.
    QStringList take()
    {
        QStringList texts;
        for (const Held &line : m_held)
            texts << line.message;
        m_held.clear();
        return texts;
    }

    // Passes the held lines on as they came.
    void release()
    {
        for (const Held &line : m_held) {
            const QMessageLogContext context(line.file.constData(), line.line, line.function.constData(),
                                             line.category.constData());
            // Calling the previous handler directly keeps the original type, category and source
            // position, and does not lead back into hold().
            s_previous(line.type, context, line.message);
        }
        m_held.clear();
    }

private:
    // QMessageLogContext carries bare pointers that need not outlive the handler call, so the
    // texts are copied into byte arrays.
    struct Held {
        QtMsgType type;
        QByteArray category;
        QByteArray file;
        QByteArray function;
        int line;
        QString message;
    };

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QByteArray category(context.category ? context.category : "default");
        if (s_holder && QThread::currentThread() == s_thread && !category.startsWith("brenlow.")) {
            // Only the thread that made the probe gets here, so m_held needs no lock.
            s_holder->m_held.push_back(
                {type, category, QByteArray(context.file), QByteArray(context.function), context.line, message});
            return;
        }
        s_previous(type, context, message);
    }

    static inline ProbeMessages *s_holder = nullptr;
    static inline QThread *s_thread = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    std::vector<Held> m_held;
};

} // namespace

QtBleCentral::QtBleCentral(QObject *parent) : BleCentral(parent)
{
    {
        // The inner block bounds the probe: with a valid adapter nothing is taken, and its end
        // passes the held lines on.
        ProbeMessages probe;
        m_adapter = std::make_unique<QBluetoothLocalDevice>();
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        if (!m_adapter->isValid()) {
            const QStringList why = probe.take();
            // Held lines "a" and "b" end up as "(a; b)" after the message; with none held, the
            // message stands alone.
            qCInfo(lcQtBle).noquote() << "no Bluetooth adapter, Bluetooth stays off"
                                      << (why.isEmpty() ? QString() : QStringLiteral("(%1)").arg(why.join(u"; ")));
        }
    }
    connect(m_adapter.get(), &QBluetoothLocalDevice::hostModeStateChanged, this,
            [this] { emit adapterStateChanged(adapterState()); });
    // Runs until stopped: the device list decides how long to scan.
    m_agent->setLowEnergyDiscoveryTimeout(0);
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBleCentral::report);
    // Updates take the same path as first sightings, so discovered can be emitted repeatedly for
    // one address, with fresh signal strength or name.
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { report(info); });
    connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error) {
                qCWarning(lcQtBle).noquote() << "discovery:" << m_agent->errorString();
            });
}

QtBleCentral::~QtBleCentral()
{
    m_agent->stop();
    dropController();
}

BleAdapterState QtBleCentral::adapterState() const
{
    // Validity is tested first because the host mode alone cannot express a missing adapter. Any
    // mode other than HostPoweredOff then counts as on.
    if (!m_adapter->isValid())
        return BleAdapterState::Unavailable;
    return m_adapter->hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::PoweredOff
                                                                           : BleAdapterState::PoweredOn;
}

void QtBleCentral::startDiscovery()
{
    if (m_agent->isActive())
        return;
    // Lines held during a successful start are passed on when the probe goes out of scope; the
    // constructor's error handler logs under "brenlow." and so is never held.
    ProbeMessages probe;
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // A failed start has said why in the discovery error's line.
    if (m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError)
        probe.take();
}

void QtBleCentral::stopDiscovery()
{
    if (m_agent->isActive())
        m_agent->stop();
}

void QtBleCentral::report(const QBluetoothDeviceInfo &info)
{
    // A bit test, so devices that speak both classic and low-energy Bluetooth pass, and purely
    // classic ones are left out.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString address = addressOf(info);
    // Stored before the signal, so a listener may connect straight from discovered. Entries are
    // replaced by newer ones but not removed when the scan stops, so connecting afterwards still
    // works.
    m_seen.insert(address, info);
    BleAdvertisement advertisement;
    advertisement.address = address;
    advertisement.name = info.name();
    advertisement.rssi = info.rssi();
    // The blocks are joined in the order of the ids, without the ids themselves, so a receiver
    // sees one run of bytes with no boundaries.
    for (quint16 id : info.manufacturerIds())
        advertisement.manufacturerData.append(info.manufacturerData(id));
    emit discovered(advertisement);
}

void QtBleCentral::reportStateLater(const QString &address, bool connected)
{
    // The caller returns before listeners hear of it, and with this as context the timer does
    // nothing once the object is destroyed.
    QTimer::singleShot(0, this, [this, address, connected] { emit connectionStateChanged(address, connected); });
}

void QtBleCentral::dropController()
{
    // The service objects were created without a parent, so this class owns them and must delete
    // them itself.
    qDeleteAll(m_services);
    m_services.clear();
    if (m_controller) {
        // Our handlers are cut first, so closing the old link here raises no
        // connectionStateChanged for it.
        m_controller->disconnect(this);
        m_controller->disconnectFromDevice();
        // Deleting the controller also nulls the QPointer, which the other methods test to see
        // whether there is a connection.
        delete m_controller.data();
    }
    m_address.clear();
}

void QtBleCentral::connectPeripheral(const QString &address)
{
    const auto seen = m_seen.constFind(address);
    // This returns before dropController(), so a request for an unknown address leaves an existing
    // connection untouched.
    if (seen == m_seen.constEnd()) {
        qCWarning(lcQtBle).noquote() << "connect: peripheral not seen while scanning:" << address;
        reportStateLater(address, false);
        return;
    }
    // One connection at a time.
    dropController();
    m_address = address;
    m_controller = QLowEnergyController::createCentral(*seen, this);
    // Queued, so a listener that reacts by connecting again, which deletes this controller, does
    // not do so inside the controller's own signal. The address is captured by value and names the
    // peripheral this link was made for.
    connect(m_controller, &QLowEnergyController::connected, this,
            [this, address] { emit connectionStateChanged(address, true); }, Qt::QueuedConnection);
    connect(m_controller, &QLowEnergyController::disconnected, this,
            [this, address] { emit connectionStateChanged(address, false); }, Qt::QueuedConnection);
    connect(m_controller, &QLowEnergyController::errorOccurred, this, [this, address](QLowEnergyController::Error) {
        qCWarning(lcQtBle).noquote() << "link to" << address << ":" << m_controller->errorString();
        // A failed attempt leaves the controller unconnected and is reported as a disconnection;
        // errors on a link that still stands are just logged. If disconnected fires too, listeners
        // hear false twice.
        if (m_controller->state() == QLowEnergyController::UnconnectedState)
            reportStateLater(address, false);
    });
    m_controller->connectToDevice();
}

void QtBleCentral::disconnectPeripheral(const QString &address)
{
    // The controller and its services stay in place until the next connection or destruction; the
    // new state is reported by the disconnected handler.
    if (m_controller && address == m_address)
        m_controller->disconnectFromDevice();
}

void QtBleCentral::discoverServices(const QString &address, ServicesCallback done)
{
    if (!m_controller || address != m_address) {
        // The refusal also arrives on a later turn, so done never runs inside the caller's own
        // call.
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    qDeleteAll(m_services);
    m_services.clear();
    QLowEnergyController *controller = m_controller;
    // The discovery of every service's details, then one answer.
    struct Pending {
        ServicesCallback done;
        // Service objects whose details are still outstanding.
        int waiting = 0;
        bool answered = false;
        void answer(std::optional<QList<BleService>> services)
        {
            // The first answer wins: a list arriving after an error's nullopt, or an error after
            // the list, is ignored.
            if (!answered) {
                answered = true;
                done(std::move(services));
            }
        }
    };
    // Shared because the signal handlers outlive this call and all work on the same count and
    // callback.
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    auto collect = [this, pending] {
        // With two services still being read the count is 2: the first to finish makes it 1 and
        // returns here, the second makes it 0 and the list goes out.
        if (pending->waiting > 0)
            return;
        QList<BleService> services;
        // A service whose details failed stays in m_services, so it is still listed, with whatever
        // characteristics it has.
        for (QLowEnergyService *service : std::as_const(m_services)) {
            BleService entry;
            entry.uuid = uuidText(service->serviceUuid());
            for (const QLowEnergyCharacteristic &c : service->characteristics())
                entry.characteristics << uuidText(c.uuid());
            services << entry;
        }
        pending->answer(services);
    };
    connect(controller, &QLowEnergyController::discoveryFinished, this, [this, controller, pending, collect, address] {
        for (const QBluetoothUuid &uuid : controller->services()) {
            QLowEnergyService *service = controller->createServiceObject(uuid);
            if (!service)
                continue;
            m_services << service;
            ++pending->waiting;
            // The handlers are attached before discoverDetails(), so that no state change or error
            // of this service is missed.
            connect(service, &QLowEnergyService::characteristicChanged, this,
                    [this, address](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                        emit notified(address, uuidText(c.uuid()), value);
                    });
            connect(service, &QLowEnergyService::stateChanged, this,
                    [pending, collect](QLowEnergyService::ServiceState state) {
                        if (state == QLowEnergyService::RemoteServiceDiscovered) {
                            --pending->waiting;
                            collect();
                        }
                    });
            connect(service, &QLowEnergyService::characteristicWritten, this,
                    [this, address](const QLowEnergyCharacteristic &, const QByteArray &) {
                        // The signal names just the peripheral, so a caller with several writes
                        // under way cannot tell which one was confirmed.
                        emit writeConfirmed(address);
                    });
            connect(service, &QLowEnergyService::errorOccurred, this,
                    [this, address, service, pending, collect](QLowEnergyService::ServiceError error) {
                        qCWarning(lcQtBle) << "service" << service->serviceUuid() << "error" << error;
                        if (error == QLowEnergyService::CharacteristicWriteError)
                            emit writeFailed(address);
                        // An error before the details are known ends this service's wait, so one
                        // unreadable service does not hold up the answer. A write error on a
                        // discovered service leaves the count alone.
                        if (service->state() != QLowEnergyService::RemoteServiceDiscovered) {
                            --pending->waiting;
                            collect();
                        }
                    });
            service->discoverDetails();
        }
        // Needed when the peripheral offers no services: nothing would ever call back, so the
        // empty list is answered here.
        collect();
    }, Qt::SingleShotConnection);
    // After a successful answer this connection lingers until the next controller error, where
    // answer() does nothing.
    connect(controller, &QLowEnergyController::errorOccurred, this,
            [pending](QLowEnergyController::Error) { pending->answer(std::nullopt); }, Qt::SingleShotConnection);
    controller->discoverServices();
}

QLowEnergyService *QtBleCentral::service(const QString &address, const QString &uuid) const
{
    if (!m_controller || address != m_address)
        return nullptr;
    // The argument may be in any letter case but must have no braces. The pointer returned stays
    // owned by m_services and dies with the next discovery or connection.
    for (QLowEnergyService *s : m_services)
        if (uuidText(s->serviceUuid()) == uuid.toLower())
            return s;
    return nullptr;
}

bool QtBleCentral::write(const QString &address, const QString &serviceUuid, const QString &characteristic,
                         const QByteArray &bytes)
{
    QLowEnergyService *s = service(address, serviceUuid);
    if (!s)
        return false;
    // Text that does not parse as a full UUID, such as the short form "2a37", becomes a null UUID,
    // finds no characteristic and returns false.
    const QLowEnergyCharacteristic c = s->characteristic(QBluetoothUuid(QUuid(characteristic)));
    if (!c.isValid())
        return false;
    s->writeCharacteristic(c, bytes, QLowEnergyService::WriteWithResponse);
    // True means the write was handed to Qt; the outcome follows as writeConfirmed or writeFailed.
    return true;
}

bool QtBleCentral::enableNotifications(const QString &address, const QString &serviceUuid,
                                       const QString &characteristic)
{
    QLowEnergyService *s = service(address, serviceUuid);
    if (!s)
        return false;
    const QLowEnergyCharacteristic c = s->characteristic(QBluetoothUuid(QUuid(characteristic)));
    const QLowEnergyDescriptor config =
        c.isValid() ? c.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
                    : QLowEnergyDescriptor();
    // Without this descriptor the peripheral offers no switch for notifications on the
    // characteristic, so the request is refused.
    if (!config.isValid())
        return false;
    // Values then arrive through notified. The descriptor write has no confirmation signal here: a
    // failure shows up only as the service's logged error.
    s->writeDescriptor(config, QLowEnergyCharacteristic::CCCDEnableNotification);
    return true;
}

} // namespace brenlow
