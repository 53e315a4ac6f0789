/*
 * Lets the user set the y-range of the line or column chart and switch auto-scale. The constructor
 * copies the active series' limits and flag into the fields and the switch, and all editing then
 * works on these copies. Typing is checked on every edit, and focus changes run a further rule
 * that sees both fields. Only apply() writes to the DataLoggingController, and it hides the dialog
 * afterwards; closing the dialog drops the edits.
 */
#include "RangeModals.h"

#include "FocusReportingFields.h"

#include "datalogging/model/AnalysisTools.h"
#include "datalogging/model/DataLoggingController.h"
#include "settings/Translations.h"
#include "shell/widgets/A11y.h"
#include "shell/widgets/FocusRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brenlow {

namespace {

// A series limit as the whole-number text the field starts with.
QString truncatedText(double value)
{
    // A limit that is NaN or infinite gives an empty field, which then shows its hint.
    if (!std::isfinite(value))
        return QString();
    // Cuts towards zero: 12.9 becomes "12" and -3.7 becomes "-3". The clamp comes before the cast
    // because converting a double outside the range of qint64 is undefined.
    return QString::number(qint64(std::trunc(std::clamp(value, -9.0e15, 9.0e15))));
}

} // namespace

RangeDialog::RangeDialog(Chart chart, qint64 sensorId, QWidget *parent)
    : ToolDialogCard(chart == Chart::Line ? QStringLiteral("RangeLineModal") : QStringLiteral("RangeBarModal"), kSize,
                     parent),
      m_chart(chart), m_sensorId(sensorId)
{
    auto &d = DataLoggingController::to();
    const LoggingData series = chart == Chart::Line ? d.getActiveLoggingData() : d.getBarActiveLoggingData();
    // A series carries separate limits and a separate auto-scale flag for each chart, so the chart
    // decides which set is read here and written in apply().
    m_isCalculateRange = chart == Chart::Line ? series.isCalculateRange : series.isBarCalculateRange;

    addCloseRow([chart] {
        auto &d = DataLoggingController::to();
        if (chart == Chart::Line)
            d.setShowLineRangeYModal(false);
        else
            d.setShowBarRangeYModal(false);
    });
    auto *content = new QVBoxLayout;
    content->setContentsMargins(30, 0, 30, 30);
    content->setSpacing(0);
    column()->addLayout(content, 1);

    m_min = makeField(QStringLiteral("RangeMin"), QStringLiteral("Min"), QStringLiteral("Enter_a_min_range"),
                      chart == Chart::Line ? series.minY : series.barMinY, content);
    content->addSpacing(24);
    m_max = makeField(QStringLiteral("RangeMax"), QStringLiteral("Max"), QStringLiteral("Enter_a_max_range"),
                      chart == Chart::Line ? series.maxY : series.barMaxY, content);
    content->addSpacing(20);
    content->addStretch();

    auto *row = new QHBoxLayout;
    m_autoScaleLabel = new QLabel(translate(QStringLiteral("Auto_scale")));
    m_autoScaleLabel->setAlignment(Qt::AlignCenter);
    m_autoScaleLabel->setFixedSize(210, 40);
    auto *autoScale = new A11yInkWell(translate(QStringLiteral("Auto_scale")), m_autoScaleLabel,
                                      [this] { toggleAutoScale(); }, {}, box());
    // Inside the pill's border, which shows the switch's state in the same colour.
    autoScale->setFocusRingShape(16, 4);
    m_autoScale = autoScale;
    m_autoScale->setObjectName(QStringLiteral("RangeAutoScale"));
    m_autoScale->setFixedSize(210, 40);
    m_autoScale->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_autoScale);
    row->addStretch();
    m_apply = new FocusRingButton(translate(QStringLiteral("Apply")), 20, box());
    m_apply->setObjectName(QStringLiteral("RangeApply"));
    m_apply->setFixedSize(150, 40);
    m_apply->setFocusPolicy(Qt::TabFocus);
    m_apply->setCursor(Qt::PointingHandCursor);
    m_apply->setStyleSheet(QStringLiteral("QPushButton { background: black; color: white; border: none;"
                                          " border-radius: 20px; font-size: 16px; font-weight: bold; }"
                                          "QPushButton:pressed { background: #333333; }"));
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    row->addWidget(m_apply);
    content->addLayout(row);
    // Has to come after the label and the switch exist, as it styles the one and describes the
    // other.
    paintAutoScale();
}

// The fields are deleted only after this body has run. Their focus callbacks capture this, so a
// focus change during teardown would otherwise run focusRule() on a dialog that is partly gone.
RangeDialog::~RangeDialog()
{
    for (FocusLineEdit *field : {m_min, m_max}) {
        field->onFocusIn = nullptr;
        field->onFocusOut = nullptr;
    }
}

// Adds a label and its field to the layout and wires both checks: the one on typing and the one on
// focus. The caller stores the returned field as m_min or m_max, which focusRule() relies on to
// tell them apart.
FocusLineEdit *RangeDialog::makeField(const QString &objectName, const QString &labelKey, const QString &hintKey,
                                      double initial, QVBoxLayout *layout)
{
    auto *label = new QLabel(translate(labelKey), box());
    label->setStyleSheet(QStringLiteral("color: #0a6d4e; font-size: 15px; font-weight: 500;"));
    layout->addWidget(label);
    layout->addSpacing(4);
    auto *field = new FocusLineEdit(truncatedText(initial), box());
    field->setObjectName(objectName);
    field->setAccessibleName(translate(labelKey));
    field->setPlaceholderText(translate(hintKey));
    label->setBuddy(field);
    layout->addWidget(field);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setStyleSheet(dialogFieldStyle(QStringLiteral("QLineEdit")));
    // Only an optional minus and digits: an edit leaving any other text empties the field.
    connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        if (!AnalysisTools::rangeFieldAccepts(text))
            field->clear();
    });
    field->onFocusIn = [this, field] { focusRule(field, true); };
    field->onFocusOut = [this, field] { focusRule(field, false); };
    return field;
}

// Passes the rule this field's text, the other field's text, which end of the range it is, and
// whether focus came or went. The field is rewritten only when the rule returns a text; with no
// result it stays as typed.
void RangeDialog::focusRule(FocusLineEdit *field, bool gained)
{
    const bool isMax = field == m_max;
    const QString other = isMax ? m_min->text() : m_max->text();
    if (const auto text = AnalysisTools::rangeFocusRule(field->text(), other, isMax, gained, m_sensorId))
        field->setText(*text);
}

// Flips the dialog's own flag only; the chart's flag follows in apply().
void RangeDialog::toggleAutoScale()
{
    m_isCalculateRange = !m_isCalculateRange;
    paintAutoScale();
}

// Shows the state twice: as a thicker coloured border for the eye, and as "on" or "off" in the
// accessible description, since a screen reader can't tell the border.
void RangeDialog::paintAutoScale()
{
    m_autoScaleLabel->setStyleSheet(
        QStringLiteral("QLabel { color: black; font-size: 16px; border-radius: 20px; background: white; border: %1; }")
            .arg(m_isCalculateRange ? QStringLiteral("2px solid #569FA8") : QStringLiteral("1px solid #d0d0d0")));
    m_autoScale->setAccessibleDescription(m_isCalculateRange ? QStringLiteral("on") : QStringLiteral("off"));
}

// Both texts must parse before anything is written, so a bad maximum can't leave a new minimum
// behind on its own.
void RangeDialog::apply()
{
    bool minOk = false;
    bool maxOk = false;
    const double minimum = m_min->text().toDouble(&minOk);
    const double maximum = m_max->text().toDouble(&maxOk);
    // An empty field, or one holding only "-", blocks Apply silently.
    if (!minOk || !maxOk)
        return;
    auto &d = DataLoggingController::to();
    if (m_chart == Chart::Line) {
        d.setActiveLineMin(minimum);
        d.setActiveLineMax(maximum);
        d.setActiveLineCalculateRange(m_isCalculateRange);
        // Switching the line chart to auto-scale also drops its prediction data and ends
        // prediction editing. The column branch has no such step.
        if (m_isCalculateRange) {
            d.resetPredictionData();
            d.setPredictionEditActiveToFalse();
        }
        d.setShowLineRangeYModal(false);
    } else {
        d.setActiveBarMin(minimum);
        d.setActiveBarMax(maximum);
        d.setActiveBarCalculateRange(m_isCalculateRange);
        d.setShowBarRangeYModal(false);
    }
}

} // namespace brenlow
