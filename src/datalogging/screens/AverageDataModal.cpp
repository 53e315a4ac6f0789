/*
 * Builds the smoothing dialog as a column: close row, labelled window stepper, confirm button. The
 * widgets share no state directly: the stepper's callback writes the window size to
 * DataLoggingController, and confirm hands that controller and the device's to
 * AnalysisTools::smooth.
 */
#include "AverageDataModal.h"

#include "CustomDirectionalButtons.h"

#include "datalogging/model/AnalysisTools.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brenlow {

AverageDataModal::AverageDataModal(QWidget *parent) : ToolDialogCard(QStringLiteral("AverageDataModal"), kSize, parent)
{
    // Closing only clears the controller's flag; the callback does not touch the widget itself.
    addCloseRow([] { DataLoggingController::to().setShowAverageDataModal(false); });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(30, 0, 30, 0);
    row->setSpacing(12);
    auto *label = new QLabel(translate(QStringLiteral("Average_window")) + QLatin1Char(':'), box());
    label->setObjectName(QStringLiteral("AverageWindowLabel"));
    label->setStyleSheet(QStringLiteral("color: black; font-size: 18px; font-weight: 500;"));
    // On one line beside the stepper: the dialog grows for a longer name.
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(label);
    // Starts from the controller's current window and offers 3, 5, 7, 9 and 11.
    m_stepper = new CustomDirectionalButtons(3, 11, 2, DataLoggingController::to().smoothSize(),
                                             [](double value) { DataLoggingController::to().setSmoothSize(value); },
                                             {}, box());
    m_stepper->setObjectName(QStringLiteral("AverageWindowStepper"));
    row->addWidget(m_stepper);
    row->addStretch();
    column()->addLayout(row);
    // Takes up the spare height, which keeps the confirm button at the bottom, 24 pixels above the
    // column's end.
    column()->addStretch();

    // The callback captures nothing and passes no window size, so a new value must reach the
    // controller before the press.
    m_confirm = dialogIconButton(QStringLiteral("AverageConfirm"), QStringLiteral("Confirm"),
                                 QStringLiteral("assets/svg/General/v.svg"), QColor(QStringLiteral("#0a6d4e")),
                                 Qt::white,
                                 [] { AnalysisTools::smooth(DataLoggingController::to(), DeviceController::to()); },
                                 box());
    column()->addWidget(m_confirm, 0, Qt::AlignHCenter);
    column()->addSpacing(24);
}

} // namespace brenlow
