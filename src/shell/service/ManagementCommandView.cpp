#include "ManagementCommandView.h"

#include "FlowLayout.h"
#include "ManagementCommands.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/ble/BluetoothConnection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brenlow {

namespace {

QPushButton *makeButton(const QString &label, QWidget *parent)
{
    // "&" would mark a shortcut letter; the label shows as written.
    auto *button = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    button->setObjectName(QStringLiteral("ManagementCommand: ") + label);
    button->setAccessibleName(label);
    return button;
}

} // namespace

ManagementCommandView::ManagementCommandView(const QMap<QString, QString> &arguments, QWidget *parent)
    : Page(parent), m_deviceId(arguments.value(QStringLiteral("deviceId")))
{
    setObjectName(QStringLiteral("ManagementCommandView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("ManagementCommandView"), this);
    title->setObjectName(QStringLiteral("ManagementCommandTitle"));
    title->setStyleSheet(QStringLiteral("background: #242424; color: white; font-size: 20px; padding: 14px;"));
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's own surface shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    body->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(15);

    std::vector<FlowLayout *> groups;
    for (int i = 0; i < 4; ++i) {
        auto *group = new QWidget(body);
        groups.push_back(new FlowLayout(group, 10, 15));
        layout->addWidget(group);
    }
    for (const ManagementCommand &command : managementCommands()) {
        auto *button = makeButton(command.label, body);
        connect(button, &QPushButton::clicked, this, [this, &command] { m_fieldError->setText(runManagementCommand(command)); });
        groups[command.group]->addWidget(button);
        if (command.label == QLatin1String("Set date & time")) {
            // The connected device's serial number, between the clock and the
            // serial-number buttons.
            m_snNumber = new QLabel(body);
            m_snNumber->setObjectName(QStringLiteral("ManagementCommandSnNumber"));
            groups[command.group]->addWidget(m_snNumber);
        }
    }

    layout->addSpacing(100);
    m_field = new QLineEdit(QStringLiteral("4714aa"), body);
    m_field->setObjectName(QStringLiteral("binaryCode"));
    m_field->setAccessibleName(QStringLiteral("binaryCode"));
    m_field->setPlaceholderText(QStringLiteral("Enter a binaryCode"));
    m_field->setFixedWidth(500);
    auto *fieldLabel = new QLabel(QStringLiteral("binaryCode"), body);
    fieldLabel->setBuddy(m_field);
    layout->addWidget(fieldLabel);
    layout->addWidget(m_field);
    m_fieldError = new QLabel(body);
    m_fieldError->setObjectName(QStringLiteral("binaryCodeError"));
    m_fieldError->setStyleSheet(QStringLiteral("color: #C62828;"));
    layout->addWidget(m_fieldError);
    auto *write = makeButton(QStringLiteral("writeValue"), body);
    write->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(write, &QPushButton::clicked, this,
            [this] { m_fieldError->setText(runManagementCommand(typedCommand(m_field->text()))); });
    layout->addWidget(write);

    auto *diagnosticsBox = new QWidget(body);
    auto *diagnostics = new FlowLayout(diagnosticsBox, 10, 15);
    layout->addWidget(diagnosticsBox);
    const std::vector<std::pair<QString, std::function<void()>>> prints = {
        {QStringLiteral("readValue"),
         [] {
             if (auto *ble = Registry::find<BluetoothConnection>())
                 ble->readValue();
         }},
        {QStringLiteral("setNotifiable (Read)"),
         [] {
             if (auto *ble = Registry::find<BluetoothConnection>())
                 ble->setNotifiable();
         }},
        {QStringLiteral("print device data"), printDeviceData},
        {QStringLiteral("print full sensors ID"), printFullSensorsId},
        {QStringLiteral("print sensors ID"), printSensorsId},
        {QStringLiteral("print online data"), printOnlineData},
        {QStringLiteral("print experimentsInfo"), printExperimentsInfo},
    };
    for (const auto &[label, fn] : prints) {
        auto *button = makeButton(label, diagnosticsBox);
        connect(button, &QPushButton::clicked, this, fn);
        diagnostics->addWidget(button);
    }
    layout->addStretch(1);

    if (auto *device = Registry::find<DeviceController>()) {
        connect(device, &DeviceController::changed, this, [this] { m_rebuild.request(); });
    }
    rebuild();
}

void ManagementCommandView::rebuild()
{
    if (auto *device = Registry::find<DeviceController>())
        m_snNumber->setText(device->snNumber());
}

QPushButton *ManagementCommandView::button(const QString &label) const
{
    for (auto *b : findChildren<QPushButton *>())
        if (b->accessibleName() == label)
            return b;
    return nullptr;
}

} // namespace brenlow
