/*
 * Runs the top-level window around one embedded view. postMessage queues a request; event, or
 * nativeEvent on Windows, receives it, and deliverMessage looks up the block that came with it,
 * acts and releases the block, while on Windows the platform layer is offered the messages other
 * than position requests. Requested positions and sizes, the minimum included, are cut to the
 * screen using the frame's thickness at that moment. Because the frame can appear or change later,
 * show, move, resize and state events queue a deferred check that fits the window again. An event
 * filter on the view reports its first paint.
 */
#include "HostWindow.h"

#include "WindowBlocks.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMargins>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#endif

Q_LOGGING_CATEGORY(lcHostWindow, "brenlow.host.window")

using brenlow::host::WindowBlocks;

namespace {

// Qt hands out an unused type number here, so the cast to WindowMessageEvent in HostWindow::event
// cannot meet another class's event.
const QEvent::Type kWindowMessageEvent = QEvent::Type(QEvent::registerEventType());

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(std::uint32_t message, std::uintptr_t first, std::intptr_t second)
        : QEvent(kWindowMessageEvent), message(message), first(first), second(second)
    {
    }
    const std::uint32_t message;
    const std::uintptr_t first;
    const std::intptr_t second;
};

// The frame's thickness around the client area; zero while the window system
// has not framed the window yet.
QMargins frameMarginsOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // QRect's right and bottom lie one pixel inside the true edge, in both rectangles alike, so
    // the differences are exact: a frame ending at 1299 around a client ending at 1291 gives 8.
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

} // namespace

HostWindow::HostWindow(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void HostWindow::createWindow(const QString &title, const QPoint &origin, const QSize &size)
{
    setWindowTitle(title);
    setGeometry(QRect(origin, size));
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the window keeps the origin and size set above.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    resize(size.boundedTo(area.size().shrunkBy(frameMarginsOf(this))));
    // Read after the resize, so that the size already cut to the area is the one centred.
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

QRect HostWindow::availableArea() const
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

QSize HostWindow::fittingSize(QSize wanted) const
{
    const QRect area = availableArea();
    // An empty area means that no screen is known; cutting to it would leave no window at all.
    if (area.isEmpty())
        return wanted;
    // With an area of 1280 x 680 and a frame of 8 left, right and bottom and 31 on top, 1264 x 641
    // remains for the client, so a wanted 1280 x 720 becomes 1264 x 641.
    return wanted.boundedTo(area.size().shrunkBy(frameMarginsOf(this)));
}

QPoint HostWindow::fittingPosition(QPoint corner, QSize frameSize) const
{
    const QRect area = availableArea();
    if (area.isEmpty())
        return corner;
    // The far edge is applied first and the near edge last, so the top-left corner wins. In an
    // area from 0 to 1919, a frame 800 wide asked for at 1500 moves to 1120; one 2000 wide gives
    // -80 here and ends at 0.
    const int x = std::min(corner.x(), area.right() + 1 - frameSize.width());
    const int y = std::min(corner.y(), area.bottom() + 1 - frameSize.height());
    return QPoint(std::max(x, area.left()), std::max(y, area.top()));
}

void HostWindow::applyMinimumSize()
{
    // Recorded even when no minimum was asked for: keepFramedInArea compares against it, and a
    // stale value would make it queue itself again on each turn without reaching the size check.
    m_fittedFrame = frameMarginsOf(this);
    if (m_minimumLimit.isValid())
        setMinimumSize(fittingSize(m_minimumLimit));
}

void HostWindow::keepFramedInAreaSoon()
{
    // A burst of events shares one queued check. A hidden window needs none, because its show
    // event asks for one.
    if (m_keepInAreaQueued || !isVisible())
        return;
    m_keepInAreaQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the check runs, since the check may queue another one, which a flag
            // still set would suppress.
            m_keepInAreaQueued = false;
            keepFramedInArea();
        },
        Qt::QueuedConnection);
}

void HostWindow::keepFramedInArea()
{
    // A window manager that finds the minimum larger than the area less its
    // frame keeps the minimum: the window, maximised or not, would reach past
    // the area's edge by the title bar.
    const QMargins frame = frameMarginsOf(this);
    if (frame != m_fittedFrame) {
        // The window system answers the new minimum first (a maximised
        // window is sized again); the size is looked at on the turn after.
        applyMinimumSize();
        keepFramedInAreaSoon();
        return;
    }
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QSize fitting = fittingSize(size());
    // Ends the cycle that the resize below starts through resizeEvent. A window whose size fits is
    // not moved either, so the user can still drag it partly off the area.
    if (fitting == size())
        return;
    resize(fitting);
    move(fittingPosition(frameGeometry().topLeft(), fitting.grownBy(frame)));
}

void HostWindow::embedView(QWidget *view)
{
    // The previous view is handed back, not deleted. A null view just leaves the window empty.
    releaseView();
    m_view = view;
    if (!view)
        return;
    m_layout->addWidget(view);
    if (!m_framePainted)
        view->installEventFilter(this);
    view->show();
    view->setFocus();
}

void HostWindow::releaseView()
{
    if (!m_view)
        return;
    m_view->removeEventFilter(this);
    m_layout->removeWidget(m_view);
    m_view->hide();
    // Without a parent the view is not deleted together with this window; its owner destroys it.
    m_view->setParent(nullptr);
    m_view = nullptr;
}

void HostWindow::setMinimumSizeLimit(int width, int height)
{
    // A limit with a zero side is not applied.
    if (width <= 0 || height <= 0)
        return;
    m_minimumLimit = QSize(width, height);
    applyMinimumSize();
}

void HostWindow::setMaximumSizeLimit(int width, int height)
{
    if (width > 0 && height > 0)
        setMaximumSize(width, height);
}

// Withdrawing the permission does not hide a window that is already visible; it affects later
// requests.
void HostWindow::setCanBeShown(bool canBeShown) { m_canBeShown = canBeShown; }

void HostWindow::requestShow()
{
    if (m_canBeShown && !isVisible())
        show();
}

void HostWindow::setPosition(const BrenlowWindowPosBlock &position)
{
    const bool keepSize = position.flags & WINDOW_POS_KEEP_SIZE;
    const bool keepPosition = position.flags & WINDOW_POS_KEEP_POSITION;
    // Width and height measure the client area, while x and y place the frame's corner. Flags 0x41
    // keep the size, ignoring width and height, move the frame to x, y and then ask for the window
    // to be shown.
    const QSize client = keepSize ? size() : fittingSize(QSize(position.width, position.height));
    if (!keepSize)
        resize(client);
    // A new size may push the frame past the area's edge as a new corner may.
    if (!keepSize || !keepPosition) {
        const QPoint corner = keepPosition ? frameGeometry().topLeft() : QPoint(position.x, position.y);
        move(fittingPosition(corner, client.grownBy(frameMarginsOf(this))));
    }
    if (position.flags & WINDOW_POS_SHOW)
        requestShow();
}

void HostWindow::refreshChild()
{
    if (!m_view)
        return;
    const QSize size = m_view->size();
    m_view->resize(size + QSize(1, 1));
    m_view->resize(size);
    m_view->update();
}

void HostWindow::maximizeWindow()
{
    // A hidden window that may not be shown only has the state recorded and opens maximised later;
    // showMaximized would make it visible at once.
    if (isVisible() || !m_canBeShown)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        showMaximized();
}

void HostWindow::startDrag()
{
#if defined(_WIN32)
    brenlow::host::platform::dragNativeWindow(reinterpret_cast<void *>(winId()));
#else
    // The handle is null until the native window exists; the request then has no effect.
    if (QWindow *handle = windowHandle())
        handle->startSystemMove();
#endif
}

bool HostWindow::postMessage(std::uint32_t message, std::uintptr_t first, std::intptr_t second)
{
#if defined(_WIN32)
    return brenlow::host::platform::postNativeWindowMessage(reinterpret_cast<void *>(winId()), message, first,
                                                            second);
#else
    // The queue takes ownership of the event and deletes it after delivery. Posting reports
    // success, so the block that travels with the message now belongs to the host.
    QCoreApplication::postEvent(this, new WindowMessageEvent(message, first, second));
    return true;
#endif
}

bool HostWindow::event(QEvent *event)
{
    if (event->type() == kWindowMessageEvent) {
        const auto *m = static_cast<WindowMessageEvent *>(event);
        deliverMessage(m->message, m->first, m->second);
        return true;
    }
    return QWidget::event(event);
}

void HostWindow::deliverMessage(std::uint32_t message, std::uintptr_t first, std::intptr_t second)
{
    auto &blocks = WindowBlocks::instance();
    // For now just an address to look up: its contents are reached through WindowBlocks, and the
    // system commands do not use it.
    void *block = reinterpret_cast<void *>(second);
    if (message == WINDOW_SYSCOMMAND_MESSAGE) {
        if (first == WINDOW_SYSCOMMAND_MAXIMIZE)
            maximizeWindow();
        else if (first == WINDOW_SYSCOMMAND_MOVE_CAPTION)
            startDrag();
        return;
    }
    if (message != WINDOW_ACTION_MESSAGE)
        return;
    switch (first) {
    case WINDOW_ACTION_SET_POS:
        if (const auto position = blocks.positionOf(block)) {
            setPosition(*position);
            blocks.release(block);
        } else {
            qCWarning(lcHostWindow) << "position message with a block that is not ours ignored";
            blocks.release(block); // ours but too small: freed; a foreign one is left alone
        }
        break;
    case WINDOW_ACTION_SET_TEXT:
        if (const auto text = blocks.textOf(block)) {
            // fromUtf16 copies the characters, so the block and its text can be released straight
            // afterwards.
            setWindowTitle(QString::fromUtf16(text->data(), qsizetype(text->size())));
            blocks.releaseTextBlock(block);
        } else {
            qCWarning(lcHostWindow) << "title message with a block or text that is not ours ignored";
            // Our block with a foreign text: the block is freed, the text never touched.
            if (blocks.sizeOf(block))
                blocks.releaseTextBlock(block);
        }
        break;
    case WINDOW_ACTION_REFRESH_CHILD:
        refreshChild();
        break;
    default:
        break;
    }
}

bool HostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Paint && !m_framePainted) {
        // The flag belongs to the window, not to the view: a view embedded later gets no filter,
        // and the signal is not sent a second time.
        m_framePainted = true;
        watched->removeEventFilter(this);
        // The view's children paint within the same pass; the next turn comes
        // after all of it.
        QMetaObject::invokeMethod(this, &HostWindow::firstFramePainted, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void HostWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On another screen the minimum is cut down to that screen's area again
    // (or given back in full on a larger one).
    if (!m_followsScreen && windowHandle()) {
        // Show events can come repeatedly; the flag prevents a second connection, which would fit
        // the minimum twice per screen change.
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, &HostWindow::applyMinimumSize);
    }
    // Sent with each show event, so a window hidden and shown again reports it again.
    emit shown();
    keepFramedInAreaSoon();
}

void HostWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Framing moves the client area by the frame's top-left thickness.
    keepFramedInAreaSoon();
}

void HostWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepFramedInAreaSoon();
}

void HostWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        keepFramedInAreaSoon();
}

#if defined(_WIN32)
bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    const auto *msg = static_cast<MSG *>(message);
    // A position or size is kept to the screen's area here as on every system.
    if (msg && msg->message == WINDOW_ACTION_MESSAGE && msg->wParam == WINDOW_ACTION_SET_POS) {
        // Must come before the platform handler, which is offered the remaining messages.
        // Returning true with a zero result ends the handling of this message, so its block is
        // released once.
        deliverMessage(msg->message, std::uintptr_t(msg->wParam), std::intptr_t(msg->lParam));
        *result = 0;
        return true;
    }
    if (msg && brenlow::host::platform::handleNativeWindowAction(msg->hwnd, msg->message, msg->wParam, msg->lParam,
                                                                  m_canBeShown)) {
        *result = 0;
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}
#endif
