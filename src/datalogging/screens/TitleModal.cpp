/*
 * Lays out a label, a text field, a help line and a confirm button in a dialog card, and writes
 * the field's text to the data-logging controller. Leaving the field, pressing Enter and pressing
 * Escape all store through focusLost(), while the button stores through confirm(). The
 * controller's flag is what closes the dialog: Escape and the button clear it, Enter does not.
 */
#include "TitleModal.h"

#include "FocusReportingFields.h"

#include "datalogging/model/DataLoggingController.h"
#include "settings/Translations.h"
#include "shell/widgets/EscapeCloses.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace brenlow {

TitleModal::TitleModal(QWidget *parent) : ToolDialogCard(QStringLiteral("TitleModal"), kSize, parent)
{
    column()->setContentsMargins(30, 24, 30, 20);
    column()->setSpacing(6);
    auto *label = new QLabel(translate(QStringLiteral("Title")), box());
    label->setObjectName(QStringLiteral("TitleLabel"));
    label->setStyleSheet(QStringLiteral("color: #0a6d4e; font-size: 16px; font-weight: 500;"));
    column()->addWidget(label);
    m_field = new FocusLineEdit(DataLoggingController::to().loggingChartTitle(), box());
    m_field->setObjectName(QStringLiteral("TitleField"));
    m_field->setAccessibleName(translate(QStringLiteral("Title")));
    m_field->setStyleSheet(dialogFieldStyle(QStringLiteral("QLineEdit")));
    m_field->onFocusOut = [this] { focusLost(); };
    label->setBuddy(m_field);
    column()->addWidget(m_field);
    auto *help = new QLabel(translate(QStringLiteral("Enter_experiment_title")), box());
    help->setObjectName(QStringLiteral("TitleHelp"));
    help->setStyleSheet(QStringLiteral("color: #616161; font-size: 14px;"));
    column()->addWidget(help);
    // Takes up the spare height, which keeps the button at the bottom edge of the box.
    column()->addStretch();
    m_confirm = dialogIconButton(QStringLiteral("TitleConfirm"), QStringLiteral("Apply_settings"),
                                 QStringLiteral("assets/svg/General/v.svg"), QColor(QStringLiteral("#0a6d4e")),
                                 Qt::white, [this] { confirm(); }, box(), QStringLiteral("Apply_settings"));
    column()->addWidget(m_confirm, 0, Qt::AlignHCenter);
    // Enter ends the editing: the field lets the focus go, which stores the text.
    connect(m_field, &QLineEdit::returnPressed, m_field, [field = m_field] { field->clearFocus(); });
    // Escape keeps the title typed, as leaving the field does, and closes.
    EscapeCloses::install(this, [this] {
        // Stores explicitly and before the flag is cleared, so the title is already in the
        // controller when anything reacts to the closing.
        focusLost();
        DataLoggingController::to().setShowTitleModal(false);
    });
}

// The field is a child widget, deleted only after this class's part is gone. A focus loss during
// that teardown would otherwise call focusLost() on a half-destroyed dialog.
TitleModal::~TitleModal() { m_field->onFocusOut = nullptr; }

// Reads the field directly, since a click on the button leaves the focus there and the latest text
// may not be stored yet.
void TitleModal::confirm()
{
    auto &d = DataLoggingController::to();
    const QString text = m_field->text();
    d.setLoggingChartTitle(text.isEmpty() ? translate(QStringLiteral("New experiment")) : text);
    d.setShowTitleModal(false);
}

void TitleModal::focusLost()
{
    // The default goes into the field too, so the user sees what is stored. Only a truly empty
    // text counts: a single space is kept as the title.
    if (m_field->text().isEmpty())
        m_field->setText(translate(QStringLiteral("New_experiment")));
    DataLoggingController::to().setLoggingChartTitle(m_field->text());
}

} // namespace brenlow
