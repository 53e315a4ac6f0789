#pragma once

#include "datalogging/model/ExperimentRecords.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace brenlow {

// The elements the line chart lays over its plot: each is placed at a data
// position (see SplineChart) and reports presses through plain callbacks.

// The yellow pill of a marker or locked marker (42 high, 10 px inside).
class MarkerPill : public QWidget {
    Q_OBJECT
public:
    MarkerPill(const QString &text, const QString &accessibleName, std::function<void()> onPress, QWidget *parent);
    QSize sizeHint() const override;
    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_text;
    std::function<void()> m_onPress;
};

// The 16 × 16 dot under a marker: black and draggable, or (locked) white with a black outline.
class MarkerDot : public QWidget {
    Q_OBJECT
public:
    struct Drag {
        std::function<void()> start;
        // The pointer's global x.
        std::function<void(double)> move;
        std::function<void()> end;
    };
    MarkerDot(bool locked, Drag drag, QWidget *parent);
    bool isLocked() const { return m_locked; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_locked;
    Drag m_drag;
    bool m_dragging = false;
};

// A note's bubble: its text in a white box 150 wide, or its picture; with a soft shadow.
class NoteBubble : public QWidget {
    Q_OBJECT
public:
    NoteBubble(const NoteData &note, const QString &accessibleName, std::function<void()> onPress, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onPress;
};

// The round note icon (msg.svg on white, 30 × 30) that shows and hides the bubble.
class NoteIcon : public QWidget {
    Q_OBJECT
public:
    NoteIcon(const QString &accessibleName, std::function<void()> onPress, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onPress;
};

// A regression's equation in a #E7A900 box with the pointer under it; 50 high.
class RegressionLabel : public QWidget {
    Q_OBJECT
public:
    RegressionLabel(const QString &text, std::function<void()> onRelease, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text;
    std::function<void()> m_onRelease;
};

} // namespace brenlow
