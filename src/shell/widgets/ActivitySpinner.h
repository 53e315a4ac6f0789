#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace brenlow {

// The waiting indicator of the screens: twelve lines round a centre, the
// brightest one turning. It turns only while it is visible.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(QColor color = QColor(QStringLiteral("#E7A900")), QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    bool isSpinning() const;
    QSize sizeHint() const override { return {60, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer *m_timer;
    int m_step = 0;
};

} // namespace brenlow
