#pragma once

#include "ToolDialogCard.h"

namespace brenlow {

class FocusLineEdit;

// The experiment title's dialog: a field preset with the title, stored when it
// loses the focus and by the confirm button, which also closes the dialog.
// Text typed but not yet stored stays while the dialog is shown.
class TitleModal : public ToolDialogCard {
    Q_OBJECT
public:
    static inline const QSize kSize{430, 230};
    explicit TitleModal(QWidget *parent = nullptr);
    ~TitleModal() override;

    FocusLineEdit *field() const { return m_field; }
    QAbstractButton *confirmButton() const { return m_confirm; }

    void confirm();

private:
    void focusLost();

    FocusLineEdit *m_field;
    QAbstractButton *m_confirm;
};

} // namespace brenlow
