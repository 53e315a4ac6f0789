#pragma once

#include "control/ControlController.h"

#include "ControlRowParts.h"

#include "shell/widgets/CustomPointedPopup2.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace brenlow {


class IconButtonWidget;

// One if row of the Control screen: Or/And button (second row), sensor
// drop-down, operator chooser or button, bound fields and delete button. It
// edits a copy of the stored row and hands every change to ControlController;
// between rebuilds it keeps only the texts typed into its bound fields.
class IfWidget : public QWidget {
    Q_OBJECT
public:
    IfWidget(ControlController &control, const IfObject &row, QWidget *parent = nullptr);
    // An open popup closes with its row.
    ~IfWidget() override;

    // A new copy of the stored row (and of the free lists): a typed text stays
    // while its stored bound is unchanged.
    void setRow(const IfObject &row);
    const IfObject &row() const { return m_row; }

    ControlIconDropdown *sensorDropdown() const { return m_sensor; }
    // The bound fields shown (none, one, or two for "> / <").
    QList<ControlValueField *> boundFields() const;
    // The operator chooser's buttons in order, while no operator is chosen.
    QList<IconButtonWidget *> chooserButtons() const { return m_chooserButtons; }
    IconButtonWidget *operatorButton() const { return m_operatorButton; }
    QPushButton *orAndButton() const { return m_orAndButton; }
    IconButtonWidget *deleteButton() const { return m_delete; }
    CustomPointedPopup2 *openPopup() const { return m_popup; }

    void chooseSensor(qint64 sensor);
    void chooseOperator(const QString &op);
    void chooseOrAnd(const QString &word);
    void openOperatorPopup();
    void openOrAndPopup();
    void remove();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString structureKey() const;
    QList<ControlIconDropdown::Entry> sensorEntries() const;
    void build();
    void storeBound(int field, const QString &text);

    ControlController &m_control;
    IfObject m_row;
    QString m_textA;
    QString m_textB;
    QString m_builtKey;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    ControlIconDropdown *m_sensor = nullptr;
    ControlValueField *m_fieldA = nullptr;
    ControlValueField *m_fieldB = nullptr;
    QList<IconButtonWidget *> m_chooserButtons;
    IconButtonWidget *m_operatorButton = nullptr;
    QPushButton *m_orAndButton = nullptr;
    IconButtonWidget *m_delete = nullptr;
    QPointer<CustomPointedPopup2> m_popup;
};

} // namespace brenlow
