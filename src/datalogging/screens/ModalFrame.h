#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace brenlow {

class A11yModalCloseButton;

// A full-page dialog of the data-logging page: a white panel with corner
// radius 8, centred over the page, which shows through blurred (the page blurs
// itself behind each of its full-page dialogs) and darkened by this frame. The
// panel is as wide as the smaller of 0.95 × the page width and maxWidth and as
// high as the smaller of 0.9 × the page height and maxHeight. Its first line
// holds the title (black, 24 px, bold) and the close button, in the language's
// direction; the content fills the rest. The panel is a focus scope of its
// own; the backdrop takes the pointer.
class ModalFrame : public QWidget {
    Q_OBJECT
public:
    ModalFrame(const QString &objectName, const QString &title, int maxWidth, int maxHeight, QWidget *content,
               std::function<void()> onClose, QWidget *parent = nullptr);

    static QSize panelSize(QSize page, int maxWidth, int maxHeight);
    QWidget *panel() const { return m_panel; }
    QLabel *title() const { return m_title; }
    A11yModalCloseButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_maxWidth;
    int m_maxHeight;
    QWidget *m_panel = nullptr;
    QLabel *m_title = nullptr;
    A11yModalCloseButton *m_close = nullptr;
};

} // namespace brenlow
