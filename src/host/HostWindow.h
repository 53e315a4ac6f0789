#pragma once

#include "HostApi.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The window's title, corner and size at creation; the application's
// window-ready step gives it its own title and size.
inline constexpr char kHostWindowTitle[] = "BrenLow";
inline constexpr QPoint kHostWindowOrigin(10, 10);
inline constexpr QSize kHostWindowSize(1280, 720);

// The only top-level window of the process. It keeps one embedded view (the
// application's root view) filling its client area and carries out the window
// actions that the application side posts to it. Sizes and positions are in
// logical pixels.
//
// The window is never larger than the available area of its screen, frame
// included: a size or a minimum size asked for beyond it is cut down to it (on
// a small screen the window takes the whole area), and a position asked for
// keeps the frame, and its title bar in any case, inside it. A window manager
// frames the window only after it is shown, so the size and the minimum are
// fitted again once the frame is known or changes, and whenever the window
// system gives the window back a size that no longer fits (a restore from
// maximised to a size chosen before the frame was known).
class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(QWidget *parent = nullptr);

    // Title and geometry at creation; the window then moves to the centre of the
    // available area of the screen under the pointer, keeping its size where
    // that area holds it.
    void createWindow(const QString &title, const QPoint &origin, const QSize &size);

    void embedView(QWidget *view);
    QWidget *view() const { return m_view; }
    // Hands the view back to its owner before the window goes away.
    void releaseView();
    void setMinimumSizeLimit(int width, int height);
    void setMaximumSizeLimit(int width, int height);
    // While the window is not showable a show request leaves it hidden.
    void setCanBeShown(bool canBeShown);
    bool canBeShown() const { return m_canBeShown; }
    void requestShow();

    void setPosition(const BrenlowWindowPosBlock &position);
    // Resizes the embedded view one pixel wider and taller and back, which
    // repaints it.
    void refreshChild();
    void maximizeWindow();
    // Asks the window system to move the window with the pointer.
    void startDrag();

    // Queues a window message on this window's event queue; the window acts when
    // the queue delivers it.
    bool postMessage(std::uint32_t message, std::uintptr_t first, std::intptr_t second);

signals:
    void shown();
    // Once, on the event-loop turn after the embedded view's first paint: the
    // first frame of the application's page has been drawn.
    void firstFramePainted();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
#if defined(_WIN32)
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

private:
    QRect availableArea() const;
    // `wanted` cut down so that the window, frame included, fits the available area.
    QSize fittingSize(QSize wanted) const;
    // The frame's corner moved so that a frame of `frameSize` lies inside the
    // available area where it fits, its top-left corner in any case.
    QPoint fittingPosition(QPoint corner, QSize frameSize) const;
    void applyMinimumSize();
    // On the next turn of the event loop, once the window system's events of
    // this turn (frame, size, state) have all arrived: keepFramedInArea.
    void keepFramedInAreaSoon();
    // The minimum fitted again when the frame differs from the one it was
    // fitted with; a window in its normal state whose frame is larger than the
    // area is cut down to it and moved inside it. A maximised or full-screen
    // window is the window system's to place.
    void keepFramedInArea();
    void deliverMessage(std::uint32_t message, std::uintptr_t first, std::intptr_t second);

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_view;
    bool m_canBeShown = true;
    bool m_framePainted = false;
    bool m_followsScreen = false;
    // The minimum size asked for; the one applied is cut down to the screen.
    QSize m_minimumLimit;
    // The frame that the minimum was last fitted with (none before framing).
    QMargins m_fittedFrame;
    bool m_keepInAreaQueued = false;
};
