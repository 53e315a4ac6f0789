#include "HostWindow.h"

#include "WindowBlocks.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#if defined(_WIN32)
#include <windows.h>
#endif

Q_LOGGING_CATEGORY(lcHostWindow, "brenlow.host.window")

using brenlow::host::WindowBlocks;

namespace {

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
    if (!screen)
        return;
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void HostWindow::embedView(QWidget *view)
{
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
    m_view->setParent(nullptr);
    m_view = nullptr;
}

void HostWindow::setMinimumSizeLimit(int width, int height)
{
    // A limit with a zero side is not applied.
    if (width > 0 && height > 0)
        setMinimumSize(width, height);
}

void HostWindow::setMaximumSizeLimit(int width, int height)
{
    if (width > 0 && height > 0)
        setMaximumSize(width, height);
}

void HostWindow::setCanBeShown(bool canBeShown) { m_canBeShown = canBeShown; }

void HostWindow::requestShow()
{
    if (m_canBeShown && !isVisible())
        show();
}

void HostWindow::setPosition(const BrenlowWindowPosBlock &position)
{
    if (!(position.flags & WINDOW_POS_KEEP_POSITION))
        move(position.x, position.y);
    if (!(position.flags & WINDOW_POS_KEEP_SIZE))
        resize(position.width, position.height);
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
    emit shown();
}

#if defined(_WIN32)
bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    const auto *msg = static_cast<MSG *>(message);
    if (msg && brenlow::host::platform::handleNativeWindowAction(msg->hwnd, msg->message, msg->wParam, msg->lParam,
                                                                  m_canBeShown)) {
        *result = 0;
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}
#endif
