#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace brenlow {

// The frame of the data-logging page's small dialogs: a white box of a fixed
// size (corner radius 8, a soft shadow) in a focus scope of its own, laid out
// in the current text direction. Where its content needs more room (a longer
// text in another language), the box grows to it, so that no text is cut. A
// click on the box's free area takes the focus from its fields, as a click
// outside a field does.
class ToolDialogCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadowMargin = 16;

    ToolDialogCard(const QString &objectName, QSize boxSize, QWidget *parent = nullptr);

    // The white box; its layout holds the dialog's content.
    QWidget *box() const { return m_box; }
    QVBoxLayout *column() const { return m_column; }

    // A row with the close button at the end side (start side when atStart).
    void addCloseRow(std::function<void()> onClose, bool atStart = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The box: its own size, or larger where its content needs more.
    void fitToContent();

    QSize m_boxSize;
    QWidget *m_box;
    QVBoxLayout *m_column;
};

// A round image button of the dialogs (IconButtonWidget) that does not take
// the focus on a click, so that a field keeps it until the action runs.
QAbstractButton *dialogIconButton(const QString &objectName, const QString &accessibleKey, const QString &icon,
                                  const QColor &background, const QColor &iconColor, std::function<void()> action,
                                  QWidget *parent, const QString &tooltipKey = QString());

} // namespace brenlow
