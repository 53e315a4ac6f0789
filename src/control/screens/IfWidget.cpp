#include "IfWidget.h"

#include "ControlRowParts.h"

#include "control/ControlFieldRules.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"
#include "settings/ControlRuleIcons.h"
#include "settings/Translations.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/FocusKeeper.h"
#include "shell/widgets/FocusRing.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QFocusEvent>
#include <QFrame>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brenlow {

namespace {
const QColor kPanelPink{QStringLiteral("#D679B3")};
const QColor kChosen{QStringLiteral("#569FA8")};
const QColor kOther{QStringLiteral("#D6D6D6")};
const QString kBetween = QStringLiteral("> / <");

QString operatorName(const QString &op)
{
    if (op == QLatin1String(">"))
        return QStringLiteral("Above");
    if (op == QLatin1String("<"))
        return QStringLiteral("Below");
    if (op == kBetween)
        return QStringLiteral("Between");
    return op;
}

// ">" and "<" are direction glyphs: they turn with their row. Right to left
// the row starts with the sensor at the right, so ">" is drawn as its mirror
// image and "sensor > 25" still reads greater-than from either side; the
// device is told the stored operator all the same. The range sign is
// symmetric, and the rising and falling pictures are curves over time, drawn
// as the charts draw time (left to right) in every language.
bool turnsWithRow(const QString &op) { return op == QLatin1String(">") || op == QLatin1String("<"); }

// An operator's round button: its own picture, turned when drawn.
IconButtonWidget *makeOperatorButton(const QString &op, QColor fill, QColor border,
                                     std::function<void()> onPressed, double size, QWidget *parent)
{
    return controlRoundButton(Helpers::getConditionsIconByName(op), Helpers::getConditionsIconScaleByName(op), fill,
                              border, std::move(onPressed), size, operatorName(op), parent, turnsWithRow(op));
}

// The Or/And button: black with the stored word, and the focus ring along
// its pill while it has the keyboard's focus.
class OrAndButton : public FocusRingButton {
public:
    OrAndButton(const QString &text, QWidget *parent) : FocusRingButton(text, 20, parent) {}
};

} // namespace

IfWidget::IfWidget(ControlController &control, const IfObject &row, QWidget *parent)
    : QWidget(parent), m_control(control), m_row(row), m_textA(row.valueA.value_or(QString())),
      m_textB(row.valueB.value_or(QString()))
{
    setObjectName(QStringLiteral("IfWidget"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    build();
}

IfWidget::~IfWidget()
{
    // Its layer goes later (a press on it may be under way); nothing in it
    // reaches this row any more.
    if (m_popup)
        m_popup->dismiss();
}

void IfWidget::setRow(const IfObject &row)
{
    // Another row taking this editor's place keeps nothing typed for the last.
    const bool another = row.id != m_row.id;
    if (another && m_popup)
        m_popup->dismiss();
    if (another || row.valueA != m_row.valueA)
        m_textA = row.valueA.value_or(QString());
    if (another || row.valueB != m_row.valueB)
        m_textB = row.valueB.value_or(QString());
    m_row = row;
    if (structureKey() != m_builtKey) {
        build();
        return;
    }
    // The same parts: the free sensors and the typed texts change in place.
    m_sensor->setEntries(sensorEntries());
    if (m_fieldA)
        m_fieldA->setText(m_textA);
    if (m_fieldB)
        m_fieldB->setText(m_textB);
}

QList<ControlIconDropdown::Entry> IfWidget::sensorEntries() const
{
    QList<ControlIconDropdown::Entry> entries;
    for (qint64 id : ControlFields::offeredSensors(m_control.allowedChosenSensorList(),
                                                   m_control.allowedOutputChosenList(), m_row.chosenSensor))
        entries.append({QVariant(id), Helpers::getIconStrBySensorId(id), Sensors::getSensorDisplayName(id)});
    return entries;
}

QList<ControlValueField *> IfWidget::boundFields() const
{
    QList<ControlValueField *> list;
    if (m_fieldA)
        list.append(m_fieldA);
    if (m_fieldB)
        list.append(m_fieldB);
    return list;
}

void IfWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A page is built before the router puts it in the window, whose direction
    // it takes only then: the row's parts are made again at once, in the
    // direction they show in, and not at the row's first edit, which would
    // take the keyboard's place from under the user.
    if (event->type() == QEvent::LayoutDirectionChange && m_body && structureKey() != m_builtKey)
        build();
}

QString IfWidget::structureKey() const
{
    // What the row's parts are made of; the free sensors that its drop-down
    // offers are not: they change in place (setRow).
    QStringList parts{m_row.chosenSensor ? QString::number(*m_row.chosenSensor) : QStringLiteral("-"),
                      m_row.chosenCondition.value_or(QStringLiteral("-")), m_row.orAndStr.value_or(QStringLiteral("-")),
                      ControlFields::ifSuffix(m_row.chosenSensor.value_or(0)), translate(QStringLiteral("Choose_sensor")),
                      translate(QStringLiteral("Delete")), QString::number(int(layoutDirection()))};
    return parts.join(QLatin1Char('|'));
}

void IfWidget::build()
{
    m_builtKey = structureKey();
    if (m_popup)
        m_popup->dismiss();
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_fieldA = m_fieldB = nullptr;
    m_operatorButton = nullptr;
    m_orAndButton = nullptr;
    m_chooserButtons.clear();

    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_column->addWidget(m_body);

    // The Or/And button on a line of its own.
    if (m_row.orAndStr) {
        m_orAndButton = new OrAndButton(*m_row.orAndStr, m_body);
        m_orAndButton->setObjectName(QStringLiteral("IfOrAnd"));
        m_orAndButton->setCursor(Qt::PointingHandCursor);
        m_orAndButton->setMinimumSize(80, 44);
        m_orAndButton->setStyleSheet(QStringLiteral(
            "QPushButton { background: black; color: white; border: none; border-radius: 20px; font-size: 17px;"
            " font-weight: 600; padding: 6px 22px; }"));
        connect(m_orAndButton, &QPushButton::clicked, this, [this] { openOrAndPopup(); });
        auto *line = new QHBoxLayout;
        line->addWidget(m_orAndButton);
        line->addStretch(1);
        column->addLayout(line);
    }

    auto *rowWidget = new QWidget(m_body);
    auto *row = new ControlRowLayout(rowWidget, 10);
    column->addWidget(rowWidget);

    const QList<ControlIconDropdown::Entry> entries = sensorEntries();
    const QVariant selected = m_row.chosenSensor ? QVariant(*m_row.chosenSensor) : QVariant();
    m_sensor = new ControlIconDropdown(
        QStringLiteral("DropdownControlIfWidget"), selected,
        m_row.chosenSensor ? Helpers::getIconStrBySensorId(*m_row.chosenSensor) : QString(),
        translate(QStringLiteral("Choose_sensor")), entries, 250,
        [this](const QVariant &id) {
            if (!m_row.chosenSensor || id.toLongLong() != *m_row.chosenSensor)
                chooseSensor(id.toLongLong());
        },
        rowWidget);
    if (m_row.chosenSensor)
        m_sensor->setAccessibleName(Sensors::getSensorDisplayName(*m_row.chosenSensor));
    row->addWidget(m_sensor);

    if (m_row.chosenSensor && !m_row.chosenCondition) {
        QList<QWidget *> buttons;
        for (const QString &op : ControlFields::operators()) {
            auto *b = makeOperatorButton(op, Qt::white, Qt::transparent, [this, op] { chooseOperator(op); }, 50,
                                         nullptr);
            m_chooserButtons.append(b);
            buttons.append(b);
        }
        row->addWidget(controlChooserStrip(QStringLiteral("white"), buttons, rowWidget));
    }
    if (m_row.chosenCondition) {
        const QString op = *m_row.chosenCondition;
        m_operatorButton = makeOperatorButton(op, kPanelPink, Qt::transparent, [this] { openOperatorPopup(); }, 60,
                                          rowWidget);
        m_operatorButton->setObjectName(QStringLiteral("IfOperator"));
        // It stands where the offered comparison that chose it stood: the
        // keyboard that pressed that one stays on it.
        m_operatorButton->setProperty(FocusKeeper::kTakesPlaceOf, QStringList{operatorName(op)});
        row->addWidget(m_operatorButton);
    }
    // A row with an operator but no sensor (from a file) has no unit or range.
    if (m_row.chosenCondition && m_row.chosenSensor) {
        const qint64 sensor = *m_row.chosenSensor;
        const QString op = *m_row.chosenCondition;
        const QString unit = ControlFields::ifSuffix(sensor);
        const bool between = op == kBetween;
        auto edit = [sensor](const QString &previous, const QString &edited) {
            return ControlFields::ifEditedText(sensor, previous, edited);
        };
        const int width = 150 + 10 * int(unit.size());
        m_fieldA = new ControlValueField(
            translate(QStringLiteral("Val")), QString(), unit,
            ControlFields::ifMaxLength(sensor), width, edit,
            [this, sensor, op](const QString &text, bool gained) {
                return ControlFields::ifBoundFocus(sensor, op, 0, text, m_fieldB ? m_fieldB->text() : QString(),
                                                   gained);
            },
            [this](const QString &text) { storeBound(0, text); }, rowWidget);
        m_fieldA->setObjectName(QStringLiteral("IfBoundA"));
        if (between)
            m_fieldA->setSigns(QStringLiteral(">"), QString());
        m_fieldA->setText(m_textA);
        connect(m_fieldA->edit(), &QLineEdit::textChanged, this, [this](const QString &t) { m_textA = t; });
        row->addWidget(m_fieldA);
        if (between) {
            m_fieldB = new ControlValueField(
                translate(QStringLiteral("Val")), QString(), unit,
                ControlFields::ifMaxLength(sensor), width + 20, edit,
                [this, sensor, op](const QString &text, bool gained) {
                    return ControlFields::ifBoundFocus(sensor, op, 1, text, m_fieldA ? m_fieldA->text() : QString(),
                                                       gained);
                },
                [this](const QString &text) { storeBound(1, text); }, rowWidget);
            m_fieldB->setObjectName(QStringLiteral("IfBoundB"));
            m_fieldB->setSigns(QString(), QStringLiteral("<"));
            m_fieldB->setText(m_textB);
            connect(m_fieldB->edit(), &QLineEdit::textChanged, this, [this](const QString &t) { m_textB = t; });
            row->addWidget(m_fieldB);
        }
    }
    m_delete = controlRoundButton(QStringLiteral("assets/svg/DataLogging/general/delete.svg"), 0.8,
                                  QColor(QStringLiteral("#fff9f3")), Qt::transparent, [this] { remove(); }, 50,
                                  translate(QStringLiteral("Delete")), rowWidget);
    m_delete->setObjectName(QStringLiteral("IfDelete"));
    row->addWidget(m_delete);
    m_body->show();
}

void IfWidget::storeBound(int field, const QString &text)
{
    IfObject r = m_row;
    if (field == 0)
        r.valueA = text;
    else
        r.valueB = text;
    m_control.editIfItem(r);
}

void IfWidget::chooseSensor(qint64 sensor)
{
    m_textA.clear();
    m_textB.clear();
    if (m_fieldA)
        m_fieldA->setText(QString());
    if (m_fieldB)
        m_fieldB->setText(QString());
    IfObject r;
    r.id = m_row.id;
    r.chosenSensor = sensor;
    r.chosenCondition = m_row.chosenCondition;
    r.orAndStr = m_row.orAndStr;
    m_control.editIfItem(r, true);
}

void IfWidget::chooseOperator(const QString &op)
{
    IfObject r;
    r.id = m_row.id;
    r.chosenSensor = m_row.chosenSensor;
    r.chosenCondition = op;
    r.orAndStr = m_row.orAndStr;
    if (m_popup)
        m_popup->dismiss();
    m_control.editIfItem(r);
}

void IfWidget::chooseOrAnd(const QString &word)
{
    IfObject r = m_row;
    r.orAndStr = word;
    if (m_popup)
        m_popup->dismiss();
    m_control.editIfItem(r);
}

void IfWidget::openOperatorPopup()
{
    if (!m_operatorButton)
        return;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("IfOperatorPopup"));
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    for (const QString &op : ControlFields::operators()) {
        // The popup may outlive this editor by a turn (a rebuild let it go).
        auto *b = makeOperatorButton(op, Qt::white, op == m_row.chosenCondition ? kChosen : kOther,
                                     [self = QPointer<IfWidget>(this), op] {
                                         if (self)
                                             self->chooseOperator(op);
                                     },
                                     50, content);
        line->addWidget(b);
    }
    m_popup = openControlPopup(content, m_operatorButton, Qt::white, 4, 70, this);
}

void IfWidget::openOrAndPopup()
{
    if (!m_orAndButton)
        return;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("IfOrAndPopup"));
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto word = [&](const char *key) {
        const QString text = translate(QString::fromLatin1(key));
        const QString colour = m_row.orAndStr == text ? QStringLiteral("#0a6d4e") : QStringLiteral("black");
        auto *b = new FocusRingButton(text, 6, content);
        b->setObjectName(QStringLiteral("IfOrAnd_") + QLatin1String(key));
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-size: 17px; font-weight: 600;"
                                        " padding: 6px 12px; } QPushButton:hover { background: #f4f4f4; }")
                             .arg(colour));
        connect(b, &QPushButton::clicked, this, [this, text] { chooseOrAnd(text); });
        line->addWidget(b);
    };
    word("And");
    auto *divider = new QFrame(content);
    divider->setFixedSize(1, 36);
    divider->setStyleSheet(QStringLiteral("background: #D6D6D6;"));
    line->addWidget(divider);
    word("Or");
    m_popup = openControlPopup(content, m_orAndButton, Qt::white, 2, 66, this);
}

void IfWidget::remove()
{
    if (m_control.ifItems().size() == 1)
        m_control.resetIfItems();
    else
        m_control.removeIfItem(m_row.id, m_row.chosenSensor);
}

} // namespace brenlow
