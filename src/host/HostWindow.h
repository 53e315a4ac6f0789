#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The only top-level window of the process. It keeps one embedded view (the
// application's root view) filling its client area.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(QWidget *parent = nullptr);

    void embedView(QWidget *view);
    // Hands the view back to its owner before the window goes away.
    void releaseView();
    void setMinimumSizeLimit(int width, int height);
    void setMaximumSizeLimit(int width, int height);
    void setCanBeShown(bool canBeShown);
    bool canBeShown() const { return m_canBeShown; }

signals:
    void shown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_view;
    bool m_canBeShown = true;
};
