/*
 * Shows the Bluetooth search and its results, and turns a tap on a result into a connect or a
 * disconnect. The list keeps no copy of the connection state: DeviceController,
 * BluetoothController and BluetoothConnection are looked up in Registry at each use, and their
 * change signals lead to a rebuild that draws the status line and the rows anew. A tap only
 * changes those controllers, so its effect comes back to the screen through the same signals. The
 * scan is tied to the list's lifetime, started in the constructor when no device is set and
 * stopped in the destructor. BleModal is the fixed-height box round the list that the header's
 * popup shows.
 */
#include "DeviceListModal.h"
#include "UserLinkEnd.h"

#include "shell/widgets/A11y.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/LottieButton.h"
#include "shell/widgets/PlatformMotion.h"
#include "shell/widgets/SizedImageFromBase64.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/ble/BluetoothConnection.h"
#include "device/ble/BluetoothController.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"
#include "settings/files/AssetBundle.h"

#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// Three dots rising in turn: the search is running (at rest where the
// desktop asks for no animations).
class WaveIndicator : public QWidget {
public:
    explicit WaveIndicator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("WaveIndicator"));
        setFixedSize(60, 24);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            // Thirty steps of 40 ms make one wave last 1.2 seconds.
            m_phase = (m_phase + 1) % 30;
            update();
        });
        // Where the desktop asks for no animations the dots stand still.
        if (const auto *motion = PlatformMotion::find(); motion && motion->reduceAnimations())
            return;
        // The early return above leaves the timer unstarted, so m_phase stays 0 and the dots are
        // drawn once in that position.
        m_tick.start(40);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(QStringLiteral("#569FA8")));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            // Each dot is 5 steps, 200 ms, ahead of the one to its left. At phase 0 the middle dot
            // has t = 5/30 and a lift of 8 * sin(60°), about 6.9.
            const double t = ((m_phase + i * 5) % 30) / 30.0;
            // A dot moves in the first half of the cycle and rests in the second. The highest
            // lift, 8 at t = 0.25, puts the centre at y = 8, so a dot of radius 5 still fits in
            // the height of 24.
            const double lift = t < 0.5 ? 8 * std::sin(t * 2 * M_PI) : 0;
            p.drawEllipse(QPointF(12 + i * 18, 16 - lift), 5, 5);
        }
    }

private:
    QTimer m_tick{this};
    int m_phase = 0;
};

// One scan result: the name and, at the end, the Bluetooth icon. A click on
// the row, Space or Enter while it has focus and the accessibility press each
// tap it once.
class DeviceRow : public A11yFocusable {
public:
    // The base is initialised before m_onTap, so it is given onTap while that is still filled; the
    // move into the member comes last. Both are needed, the base's for the accessibility press and
    // the member for mouse and keys.
    DeviceRow(const QString &name, bool connected, std::function<void()> onTap, QWidget *parent)
        : A11yFocusable(name, new QWidget, onTap, true, parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("DeviceRow_") + name);
        setFixedHeight(DeviceListModal::kDeviceRowHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(child());
        row->setContentsMargins(16, 0, 16, 0);
        auto *label = new QLabel(name, child());
        label->setStyleSheet(QStringLiteral("font-size: 16px; color: #242424;"));
        row->addWidget(label, 1);
        auto *icon = new QLabel(child());
        icon->setObjectName(connected ? QStringLiteral("BluetoothConnectedIcon") : QStringLiteral("BluetoothIcon"));
        QSvgRenderer svg(AssetBundle::path(connected ? QStringLiteral("assets/svg/General/bluetooth_connected.svg")
                                                     : QStringLiteral("assets/svg/General/bluetooth_plain.svg")));
        QPixmap pm(56, 56);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        p.end();
        // The 56 pixels at a ratio of 2 show as an icon of 28 by 28, which stays sharp on
        // high-density screens.
        pm.setDevicePixelRatio(2);
        icon->setPixmap(pm);
        row->addWidget(icon);
    }

protected:
    // Accepting the press makes this row the one that receives the release, where the tap is
    // decided.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the row and let go outside it taps nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Repeats of a held key are left out, since a second tap could act on the link the first
        // one has just begun.
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
            if (m_onTap)
                m_onTap();
            return;
        }
        A11yFocusable::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!FocusRing::keyboardFocusOn(this))
            return;
        QPainter p(this);
        FocusRing::paint(p, QRectF(rect()), 6);
    }

private:
    std::function<void()> m_onTap;
};

// The thin line between two rows, in a strip 10 high.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("DeviceRowDivider"));
        setFixedHeight(DeviceListModal::kDeviceRowDividerHeight);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QColor(QStringLiteral("#DDDDDD")));
        p.drawLine(16, height() / 2, width() - 16, height() / 2);
    }
};

} // namespace

bool DeviceListModal::deviceConnected()
{
    auto *device = Registry::find<DeviceController>();
    return device && !device->deviceId().isEmpty() && !device->sensorsId().isEmpty() && !device->sensorsData().isEmpty();
}

DeviceListModal::DeviceListModal(QWidget *parent) : QWidget(parent)
{
    // The widgets built here stay for the life of the list; rebuild only replaces what is inside
    // m_status and m_list.
    setObjectName(QStringLiteral("DeviceListModal"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_status = new QWidget(this);
    m_status->setFixedHeight(45);
    auto *statusLayout = new QVBoxLayout(m_status);
    // The style's own margins and spacing are kept because rebuild sets them to zero for a failure
    // text and has to put them back afterwards.
    m_statusMargins = statusLayout->contentsMargins();
    m_statusSpacing = statusLayout->spacing();
    column->addWidget(m_status);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #DDDDDD;"));
    column->addWidget(divider);
    // However many devices a classroom holds, each row keeps its height and
    // the list scrolls.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("DeviceListScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("DeviceListRows"));
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(0);
    // The rows have a layout of their own, so rebuild can empty it without taking out the stretch
    // below, which holds a short list at the top.
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    rows->addLayout(m_list);
    rows->addStretch(1);
    m_scroll->setWidget(holder);
    column->addWidget(m_scroll, 1);

    auto *device = Registry::find<DeviceController>();
    auto *controller = Registry::find<BluetoothController>();
    auto *connection = Registry::find<BluetoothConnection>();
    if (device && controller && connection) {
        // With a device id already set no scan is started and only the connected device stays
        // listed. This runs before the signals are connected, so the rebuild at the end of the
        // constructor is what first draws the outcome.
        if (device->deviceId().isEmpty()) {
            controller->resetScanResult();
            connection->startScan();
        } else {
            controller->resetScanResultExceptConnected();
        }
        connect(controller, &BluetoothController::changed, this, &DeviceListModal::scheduleRebuild);
        connect(controller, &BluetoothController::scanResultsChanged, this, &DeviceListModal::scheduleRebuild);
    }
    if (device)
        connect(device, &DeviceController::changed, this, &DeviceListModal::scheduleRebuild);
    rebuild();
}

DeviceListModal::~DeviceListModal()
{
    // The scan is stopped even if this list did not start it, as tapRow may have started one
    // since. The failure text is cleared so that it does not show again the next time the list
    // opens.
    if (auto *connection = Registry::find<BluetoothConnection>())
        connection->stopScan();
    if (auto *device = Registry::find<DeviceController>())
        device->setConnectionMsgFailed(QString());
}

void DeviceListModal::scheduleRebuild()
{
    // The change signals come here, not to rebuild, so that requests go through m_rebuild; the
    // constructor calls rebuild directly because the list must be filled from the start.
    m_rebuild.request();
}

QString DeviceListModal::statusKind() const
{
    auto *device = Registry::find<DeviceController>();
    // Being connected is tested first and wins over a connecting flag that is still set.
    // "searching" is what remains, so it also covers a failed attempt and an absent
    // DeviceController.
    if (deviceConnected())
        return QStringLiteral("connected");
    return device && device->isConnecting() ? QStringLiteral("connecting") : QStringLiteral("searching");
}

QString DeviceListModal::statusText() const
{
    auto *device = Registry::find<DeviceController>();
    if (!device)
        return {};
    if (deviceConnected())
        return translate(QStringLiteral("Connected_to:")) + QLatin1Char(' ') + device->deviceName();
    // Empty while connecting, where rebuild shows a loader and no text. Otherwise it is the last
    // failure, which is empty when there was none.
    return device->isConnecting() ? QString() : device->connectionMsgFailed();
}

int DeviceListModal::rowCount() const { return int(rows().size()); }

QList<QWidget *> DeviceListModal::rows() const
{
    QList<QWidget *> found;
    // m_list holds the dividers as well: three results make five items, of which the cast keeps
    // three.
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *row = dynamic_cast<DeviceRow *>(m_list->itemAt(i)->widget()))
            found.append(row);
    return found;
}

void DeviceListModal::rebuild()
{
    auto *statusLayout = static_cast<QVBoxLayout *>(m_status->layout());
    while (QLayoutItem *item = statusLayout->takeAt(0)) {
        // deleteLater lets a widget that is still handling an event finish before it goes; the
        // layout item has no such tie and is deleted at once.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // Undoes the zero margins that an earlier pass may have set for a failure text.
    statusLayout->setContentsMargins(m_statusMargins);
    statusLayout->setSpacing(m_statusSpacing);
    const QString kind = statusKind();
    if (kind == QLatin1String("connected")) {
        auto *label = new QLabel(statusText(), m_status);
        label->setObjectName(QStringLiteral("DeviceListStatus"));
        label->setLayoutDirection(Helpers::getTextDirection());
        label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #242424;"));
        statusLayout->addWidget(label, 0, Qt::AlignBottom | Qt::AlignHCenter);
    } else if (kind == QLatin1String("connecting")) {
        auto *loader = new Loader(m_status);
        loader->setFixedSize(32, 32);
        statusLayout->addWidget(loader, 0, Qt::AlignBottom | Qt::AlignHCenter);
    } else {
        if (const QString failed = statusText(); !failed.isEmpty()) {
            // The status line is 45 high: a failure's line of text and the
            // dots under it fill it, so they go without the layout's margins.
            statusLayout->setContentsMargins(QMargins());
            statusLayout->setSpacing(0);
            auto *label = new QLabel(failed, m_status);
            label->setObjectName(QStringLiteral("DeviceListFailure"));
            label->setStyleSheet(QStringLiteral("font-size: 13px; color: #C62828;"));
            statusLayout->addWidget(label, 0, Qt::AlignHCenter);
        }
        statusLayout->addWidget(new WaveIndicator(m_status), 0, Qt::AlignBottom | Qt::AlignHCenter);
    }

    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto *controller = Registry::find<BluetoothController>();
    auto *device = Registry::find<DeviceController>();
    // The status line has been drawn by now and the old rows are gone, so without these
    // controllers the list is simply empty.
    if (!controller || !device)
        return;
    const bool connected = deviceConnected();
    QWidget *holder = m_scroll->widget();
    for (const auto &result : controller->scanResults()) {
        // The tap handler needs an id of its own: the scan results can change while the row is on
        // screen.
        const QString id = result.deviceId;
        // A divider goes before each row but the first, so none is left at the top or the bottom.
        if (m_list->count() > 0)
            m_list->addWidget(new RowDivider(holder));
        // Matching the id is not enough for the connected icon. While the sensor lists are still
        // empty deviceConnected() is false, and the device being connected keeps the plain one.
        m_list->addWidget(new DeviceRow(result.name, connected && id == device->deviceId(),
                                        [this, id] { tapRow(id); }, holder));
    }
}

void DeviceListModal::tapRow(const QString &deviceId)
{
    auto *device = Registry::find<DeviceController>();
    auto *connection = Registry::find<BluetoothConnection>();
    // Taps are dropped while a link is being made, retried after a failure or ended by the user,
    // so two link operations never start from here at the same time.
    if (!device || !connection || device->isConnecting() || device->isConnectingBleWhenFailed() ||
        userIsEndingLink())
        return;
    if (device->deviceId().isEmpty()) {
        // The flag is set before the connection is asked for, so a further tap already meets the
        // guard above. The scan is stopped and the old failure cleared before the new attempt,
        // which may report a failure of its own.
        device->setIsConnecting(true);
        connection->stopScan();
        device->setConnectionMsgFailed(QString());
        connection->connect(deviceId);
    } else {
        // With a device id set, a tap ends the link and connects nothing. The action may run after
        // a wait, when this list can be gone, so it copies the id, does not use this and looks the
        // connection up again.
        endLinkByUser([deviceId] {
            if (auto *link = Registry::find<BluetoothConnection>()) {
                link->startScan();
                link->disconnect(deviceId);
            }
        });
    }
}

BleModal::BleModal(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BleModal"));
    setFixedHeight(350);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_list = new DeviceListModal(this);
    layout->addWidget(m_list);
    // Fills the box with its palette's Window colour, the same one openPopup reads for the popup's
    // panel and pointer.
    setAutoFillBackground(true);
}

} // namespace brenlow
