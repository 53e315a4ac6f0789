#pragma once

#include "shell/Page.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace brenlow {

struct SensorData;

// The size the sensing screens lay out against: the application's root view
// (the window's content), or the widget's window before it is shown there.
QSizeF sensingScreenSize(const QWidget *widget);

// The sensors that the sensing choosers offer, in the device's order: none of
// microphone 33, speed 85, pulse 23 and heart rate 24, and a voltage 64 only
// once when the device reports two in a row.
QList<qint64> sensingChoiceIds(const QList<SensorData> &sensors);

// The height of the sensing dialogs: 0.75 of the screen when it is taller than
// 1000, else 0.9.
double sensingDialogHeight(double screenHeight);

// A modal dialog over the whole root view: a dimmed barrier and a white,
// rounded panel in the middle, in the language's text direction. It sits on
// the router's stack, so Escape closes it; a press on the barrier does too.
class SensingModal : public Page {
    Q_OBJECT
public:
    // Pushes a new modal with a panel of this size over the top page.
    static SensingModal *open(const QWidget *context, QSizeF panelSize, const QString &objectName);

    QWidget *panel() const { return m_panel; }
    // Takes content, replacing what the panel held.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Leaves the router's stack (when it is still on it).
    void close();

protected:
    explicit SensingModal(QSizeF panelSize, QWidget *parent = nullptr);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QSizeF m_panelSize;
    QWidget *m_panel;
    QWidget *m_content = nullptr;
};

} // namespace brenlow
