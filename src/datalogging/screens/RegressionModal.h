#pragma once

#include "ToolDialogCard.h"

namespace brenlow {

// The equation of one regression and its Delete button.
class RegressionModal : public ToolDialogCard {
    Q_OBJECT
public:
    static inline const QSize kSize{360, 180};
    // The regression must be in the controller's list (see exists()).
    explicit RegressionModal(qint64 id, QWidget *parent = nullptr);
    static bool exists(qint64 id);

    QAbstractButton *deleteButton() const { return m_delete; }

private:
    QAbstractButton *m_delete;
};

} // namespace brenlow
