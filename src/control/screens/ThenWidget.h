#pragma once

#include "control/ControlController.h"

#include "ControlRowParts.h"

#include "shell/widgets/CustomPointedPopup2.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QVBoxLayout;

namespace brenlow {


class DropdownControl;
class IconButtonWidget;

// One then row of the Control screen: output drop-down, condition drop-down,
// the value editors of the condition and the delete button. Like IfWidget it
// edits a copy of the stored row and keeps only its typed value texts.
class ThenWidget : public QWidget {
    Q_OBJECT
public:
    ThenWidget(ControlController &control, const ThenObject &row, QWidget *parent = nullptr);
    // An open popup closes with its row.
    ~ThenWidget() override;

    void setRow(const ThenObject &row);
    const ThenObject &row() const { return m_row; }

    ControlIconDropdown *outputDropdown() const { return m_output; }
    DropdownControl *conditionDropdown() const { return m_condition; }
    // The number field of value 1, 2 or 3, when the condition has one.
    ControlValueField *valueField(int index) const;
    DropdownControl *durationChoice() const { return m_duration; }
    DropdownControl *noteChoice() const { return m_note; }
    // The inline direction chooser's two buttons, or the chosen-direction button.
    QList<IconButtonWidget *> directionButtons() const { return m_directionButtons; }
    IconButtonWidget *directionButton() const { return m_directionButton; }
    IconButtonWidget *colorButton() const { return m_colorButton; }
    IconButtonWidget *deleteButton() const { return m_delete; }
    CustomPointedPopup2 *openPopup() const { return m_popup; }

    void chooseOutput(const QString &output);
    void chooseCondition(const QString &condition);
    // Stores one value (1, 2 or 3), the other two as the row has them.
    void storeValue(int index, const std::optional<QString> &value);
    void openDirectionPopup();
    void changeColor();
    void remove();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString structureKey() const;
    QList<ControlIconDropdown::Entry> outputEntries() const;
    void build();
    QWidget *directionEditor(int index, QWidget *parent);

    ControlController &m_control;
    ThenObject m_row;
    std::array<QString, 3> m_texts;
    QString m_builtKey;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    ControlIconDropdown *m_output = nullptr;
    DropdownControl *m_condition = nullptr;
    std::array<ControlValueField *, 3> m_fields{};
    DropdownControl *m_duration = nullptr;
    DropdownControl *m_note = nullptr;
    QList<IconButtonWidget *> m_directionButtons;
    IconButtonWidget *m_directionButton = nullptr;
    int m_directionIndex = 0;
    IconButtonWidget *m_colorButton = nullptr;
    IconButtonWidget *m_delete = nullptr;
    QPointer<CustomPointedPopup2> m_popup;
};

} // namespace brenlow
