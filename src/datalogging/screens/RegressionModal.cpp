/*
 * Shows one regression's equation in a small card with a Delete button. The text is looked up by
 * id in the controller's regression list once, while the card is built, so a later change to that
 * regression does not reach an open card. Closing and deleting both go through the controller; the
 * card keeps no state of its own beyond the button pointer.
 */
#include "RegressionModal.h"

#include "datalogging/model/DataLoggingController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace brenlow {

bool RegressionModal::exists(qint64 id)
{
    for (const Regression &r : DataLoggingController::to().regressionList())
        if (r.id == id)
            return true;
    return false;
}

RegressionModal::RegressionModal(qint64 id, QWidget *parent)
    : ToolDialogCard(QStringLiteral("RegressionModal"), kSize, parent)
{
    QString text;
    // An id that is not in the list leaves the text empty and the card is still built, so callers
    // ask exists() first.
    for (const Regression &r : DataLoggingController::to().regressionList())
        if (r.id == id) {
            text = r.str;
            break;
        }
    // Closing only changes the controller's show state; nothing here closes the widget directly.
    addCloseRow([] { DataLoggingController::to().setShowRegressionModal(-1, false); });
    auto *equation = new QLabel(text, box());
    equation->setObjectName(QStringLiteral("RegressionText"));
    equation->setAlignment(Qt::AlignCenter);
    equation->setStyleSheet(QStringLiteral("color: black; font-size: 18px; font-weight: 500;"));
    // An equation reads left to right in every language.
    equation->setLayoutDirection(Qt::LeftToRight);
    column()->addWidget(equation);
    column()->addStretch();
    m_delete = dialogIconButton(QStringLiteral("RegressionDelete"), QStringLiteral("Delete"),
                                QStringLiteral("assets/svg/DataLogging/general/delete.svg"),
                                QColor(QStringLiteral("#f4dec7")), Qt::black, [id] {
                                    auto &d = DataLoggingController::to();
                                    // Closes every dialog of the page, this one included.
                                    d.setShowLineNoteModal(-1, false);
                                    d.removeRegressionItem(id);
                                },
                                box());
    column()->addWidget(m_delete, 0, Qt::AlignHCenter);
    column()->addSpacing(24);
}

} // namespace brenlow
