#pragma once

#include "ToolDialogCard.h"

namespace brenlow {

class CustomDirectionalButtons;

// The smoothing dialog: the window (3 to 11 by 2) and a confirm button that
// smooths the line-active series. Stays open when no series is line-active.
class AverageDataModal : public ToolDialogCard {
    Q_OBJECT
public:
    static inline const QSize kSize{360, 200};
    explicit AverageDataModal(QWidget *parent = nullptr);

    CustomDirectionalButtons *stepper() const { return m_stepper; }
    QAbstractButton *confirmButton() const { return m_confirm; }

private:
    CustomDirectionalButtons *m_stepper;
    QAbstractButton *m_confirm;
};

} // namespace brenlow
