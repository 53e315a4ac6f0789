/*
 * Builds a scrolling page of buttons from the managementCommands() table, spread over four
 * wrapping groups, and below them a field for a typed frame and buttons that use the Bluetooth
 * connection or print device state to the log. A click on a table button or on writeValue passes a
 * row to runManagementCommand(), and the text it returns goes to showFieldError(), where an empty
 * one clears the message. The device's serial number sits among the buttons and follows
 * DeviceController's change signal through rebuild().
 */
#include "ManagementCommandView.h"

#include "FlowLayout.h"
#include "ManagementCommands.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/ble/BluetoothConnection.h"
#include "settings/Translations.h"
#include "shell/widgets/FocusRing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// A label's translation key: its blanks as underscores.
QString textKey(const QString &label) { return QString(label).replace(QLatin1Char(' '), QLatin1Char('_')); }

// The object name carries the English label, so tests and tools find a button
// in any language.
QPushButton *makeButton(const QString &label, QWidget *parent)
{
    const QString text = translate(textKey(label));
    // "&" would mark a shortcut letter; the label shows as written.
    auto *button = new FocusRingButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), 0, parent);
    button->setObjectName(QStringLiteral("ManagementCommand: ") + label);
    // The accessible name takes the text with its single "&"; the doubled one is only for the
    // button's own drawing.
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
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
    auto *title = new QLabel(translate(QStringLiteral("ManagementCommandView")), this);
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
    body->setObjectName(QStringLiteral("ManagementCommandBody"));
    scroll->setWidget(body);
    body->setAutoFillBackground(false);
    // One padding for every button, whatever the length of its label.
    body->setStyleSheet(QStringLiteral("#ManagementCommandBody QPushButton { padding: 6px 14px; }"));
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
        // The captured reference outlives the loop because managementCommands() returns a static
        // table; a table returned by value would leave it dangling.
        connect(button, &QPushButton::clicked, this, [this, &command] { showFieldError(runManagementCommand(command)); });
        // command.group indexes the four layouts made above, so a row with a group outside 0 to 3
        // would read past the vector. Adding the button also moves it from body to the group's
        // widget.
        groups[command.group]->addWidget(button);
        // The match is on the English label and must stay equal to the table's row: without a
        // match m_snNumber stays null, and rebuild() writes through it.
        if (command.label == QLatin1String("Set date & time")) {
            // The connected device's serial number, between the clock and the
            // serial-number buttons.
            m_snNumber = new QLabel(body);
            m_snNumber->setObjectName(QStringLiteral("ManagementCommandSnNumber"));
            m_snNumber->setAlignment(Qt::AlignCenter);
            // FlowLayout gives an item its own size hint and aligns a row at the top, so the label
            // takes the button's height to stand level with it.
            m_snNumber->setMinimumHeight(button->sizeHint().height());
            groups[command.group]->addWidget(m_snNumber);
        }
    }

    layout->addSpacing(100);
    // The starting text is the frame of the "Get all sensors ID" row, without its checksum.
    m_field = new QLineEdit(QStringLiteral("4714aa"), body);
    m_field->setObjectName(QStringLiteral("binaryCode"));
    m_field->setAccessibleName(translate(QStringLiteral("binaryCode")));
    m_field->setPlaceholderText(translate(QStringLiteral("Enter_a_binaryCode")));
    m_field->setFixedWidth(500);
    auto *fieldLabel = new QLabel(translate(QStringLiteral("binaryCode")), body);
    fieldLabel->setBuddy(m_field);
    layout->addWidget(fieldLabel);
    layout->addWidget(m_field);
    m_fieldError = new QLabel(body);
    m_fieldError->setObjectName(QStringLiteral("binaryCodeError"));
    m_fieldError->setStyleSheet(QStringLiteral("color: #C62828;"));
    m_fieldError->hide();
    layout->addWidget(m_fieldError);
    auto *write = makeButton(QStringLiteral("writeValue"), body);
    write->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The field is read at the click, and typedCommand() makes a row of its text, so typed frames
    // get the same checks and checksum as the table's.
    connect(write, &QPushButton::clicked, this,
            [this] { showFieldError(runManagementCommand(typedCommand(m_field->text()))); });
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
        // connect() keeps its own copy of fn, so the click still works once the local list is
        // gone.
        connect(button, &QPushButton::clicked, this, fn);
        diagnostics->addWidget(button);
    }
    layout->addStretch(1);

    if (auto *device = Registry::find<DeviceController>()) {
        connect(device, &DeviceController::changed, this, [this] { m_rebuild.request(); });
    }
    // Fills in the serial number now, since the signal only tells of later changes.
    rebuild();
}

void ManagementCommandView::rebuild()
{
    if (auto *device = Registry::find<DeviceController>())
        m_snNumber->setText(device->snNumber());
}

void ManagementCommandView::showFieldError(const QString &text)
{
    m_fieldError->setText(text);
    m_fieldError->setVisible(!text.isEmpty());
}

QPushButton *ManagementCommandView::button(const QString &label) const
{
    // The search goes through all descendants, so it reaches buttons inside the group widgets.
    return findChild<QPushButton *>(QStringLiteral("ManagementCommand: ") + label);
}

} // namespace brenlow
