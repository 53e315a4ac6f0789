#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

namespace brenlow {

class ControlController;

// The notice of ControlController, drawn once over the root view: it slides in
// from the top, centred, at most its notice's width wide, and stands clear of
// the controls in sight, placed again whenever they or the window change. Its
// texts read in the language's direction. While it is shown its buttons are
// stops of the page or dialog in sight (TabStops); when they go with the
// keyboard on one of them, it goes back to what held it as the notice came.
class NoticeBar : public QWidget {
    Q_OBJECT
public:
    NoticeBar(ControlController &control, QWidget *rootView);

    // The row of the stop-first notice (text, stop button, close button), or
    // the title and text of the others; rebuilt on every notice.
    QWidget *stopButton() const { return m_stopButton; }
    QWidget *closeButton() const { return m_closeButton; }
    QLabel *textLabel() const { return m_text; }

protected:
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void place(bool animate);
    // The keyboard, held by one of its buttons as they go, back to what held
    // it when the notice came (while that stands in the page or dialog in
    // sight), else to that page or dialog.
    void giveBack();

    ControlController &m_control;
    QWidget *m_content = nullptr;
    QWidget *m_stopButton = nullptr;
    QWidget *m_closeButton = nullptr;
    QLabel *m_text = nullptr;
    QPointer<QWidget> m_opener;
    QPropertyAnimation *m_slide;
};

} // namespace brenlow
