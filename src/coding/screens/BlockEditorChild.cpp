// velmora-blocks: the block editor page in a process of its own, started by
// the application while the coding page is shown. Its web view's window joins
// the native window that the application names, and it takes its orders from
// the application over its standard input and output (BlockEditorChannel.h).
// Everything the web engine holds goes with the process when the coding page
// is left.
//
//   velmora-blocks --assets <folder>

#include "BlockEditorChannel.h"
#include "BlockEditorHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

using namespace brenlow;

namespace {

Q_LOGGING_CATEGORY(lcBlockChild, "brenlow.coding.blocks.child")

// The channel's end in the child. It owns the page, so that the page (and
// every script still running in it, whose answer goes through the channel)
// ends before the channel does.
class Child : public QObject {
public:
    Child(std::unique_ptr<BlockEditorHost> host, int output)
        : m_owned(std::move(host)), m_host(*m_owned), m_output(output), m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        m_view = m_host.view();
        connect(&m_input, &QSocketNotifier::activated, this, [this] { read(); });
        // Escape with nothing of the page's open belongs to the application
        // (it leaves the coding page), as it does for a web view inside the
        // application's own window.
        m_host.setUnusedEscape([this] {
            send({{QStringLiteral("ev"), QLatin1String(blockchannel::kKey)}, {QStringLiteral("key"), QStringLiteral("Escape")}});
        });
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { followFocusWindow(); });
        connect(&m_host, &BlockEditor::loadFinished, this,
                [this](bool ok) { send({{QStringLiteral("ev"), QLatin1String(blockchannel::kLoaded)}, {QStringLiteral("ok"), ok}}); });
    }
    ~Child() override
    {
        // The view's window leaves the application's first: a foreign window
        // takes its child windows with it, and the view still needs its own.
        if (m_view && m_view->windowHandle()) {
            m_view->hide();
            m_view->windowHandle()->setParent(nullptr);
        }
        delete m_embedder.data();
        // The application asked the child to end: the scripts that the page
        // still runs answer nothing any more.
        m_ending = true;
        m_owned.reset();
    }

private:
    void read()
    {
        char chunk[65536];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (got <= 0) {
            // The application has gone, or closed the channel: nothing more will come.
            m_input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        m_buffer.append(chunk, got);
        for (const QJsonObject &order : blockchannel::take(m_buffer))
            handle(order);
    }

    void handle(const QJsonObject &order)
    {
        const QString op = order.value(QStringLiteral("op")).toString();
        if (op == QLatin1String(blockchannel::kEmbed)) {
            embed(order.value(QStringLiteral("window")).toString().toULongLong());
        } else if (op == QLatin1String(blockchannel::kResize)) {
            m_view->resize(order.value(QStringLiteral("width")).toInt(), order.value(QStringLiteral("height")).toInt());
        } else if (op == QLatin1String(blockchannel::kLoad)) {
            const QString language = order.value(QStringLiteral("language")).toString();
            m_host.loadPage(language);
            if (m_host.isLoading())
                send({{QStringLiteral("ev"), QLatin1String(blockchannel::kRequested)},
                      {QStringLiteral("address"), m_host.pageUrl(language).adjusted(QUrl::RemoveQuery).toString()}});
            else if (!m_host.isLoaded())
                send({{QStringLiteral("ev"), QLatin1String(blockchannel::kLoaded)}, {QStringLiteral("ok"), false}});
        } else if (op == QLatin1String(blockchannel::kEval)) {
            const QJsonValue id = order.value(QStringLiteral("id"));
            m_host.evaluate(order.value(QStringLiteral("script")).toString(), [this, id](const QVariant &result) {
                send({{QStringLiteral("ev"), QLatin1String(blockchannel::kResult)},
                      {QStringLiteral("id"), id},
                      {QStringLiteral("value"), blockchannel::encodeValue(result)}});
            });
        } else if (op == QLatin1String(blockchannel::kYield)) {
            yieldKeys(order.value(QStringLiteral("window")).toString().toULongLong());
        } else if (op == QLatin1String(blockchannel::kQuit)) {
            QCoreApplication::exit(0);
        }
    }

    // The view's window becomes a child of the application's window: it is
    // shown, hidden, clipped and stacked with the coding page, and a click
    // into it gives it the keyboard (a child window asks the window system
    // for the input focus directly).
    void embed(WId id)
    {
        if (!id || !m_view)
            return;
        QWindow *embedder = QWindow::fromWinId(id);
        if (!embedder)
            return;
        m_view->winId();
        m_view->windowHandle()->setParent(embedder);
        m_view->windowHandle()->removeEventFilter(this);
        m_view->windowHandle()->installEventFilter(this);
        m_view->move(0, 0);
        m_view->show();
        delete m_embedder.data();
        m_embedder = embedder;
        followFocusWindow();
    }

    // The window system gives a key to the window under the pointer whenever
    // the input focus is on one of its ancestors: with the application's
    // window focused and the pointer resting over the page, Tab and Space
    // would go into the page instead of to the control that shows the focus.
    // The view's window asks for keys only while it holds the keyboard (a
    // click into it gives it the keyboard, and the toolkit's focus coming to
    // it); otherwise a key goes on to the application's window, as if the
    // pointer were elsewhere.
    void followFocusWindow()
    {
        QWindow *own = m_view ? m_view->windowHandle() : nullptr;
        holdKeys(own && QGuiApplication::focusWindow() == own);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A press into the page gives it the keyboard, also where the toolkit
        // still takes its window as the focused one since the keyboard was
        // last given back.
        if (event->type() == QEvent::MouseButtonPress && m_view && watched == m_view->windowHandle())
            holdKeys(true);
        return QObject::eventFilter(watched, event);
    }

    void holdKeys(bool hold)
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QWindow *own = m_view ? m_view->windowHandle() : nullptr;
        if (!x11 || !own || !m_embedder)
            return;
        xcb_connection_t *connection = x11->connection();
        const auto window = xcb_window_t(own->winId());
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        if (!attributes)
            return;
        const uint32_t mask = attributes->your_event_mask;
        std::free(attributes);
        const uint32_t keys = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        const uint32_t wanted = hold ? mask | keys : mask & ~keys;
        if (wanted != mask) {
            xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &wanted);
            xcb_flush(connection);
        }
        // The application's control that showed the focus no longer has the keys.
        if (hold != m_focused) {
            m_focused = hold;
            send({{QStringLiteral("ev"), QLatin1String(blockchannel::kFocus)}, {QStringLiteral("in"), hold}});
        }
    }

    // A control of the application's window took the keyboard (a menu
    // closed by Escape, a dialog closed): the page gives up the keys, and
    // where the window system's input focus is on the view's window itself,
    // it goes to the application's window, so that the next key reaches that
    // control. An input focus gone elsewhere meanwhile stays there.
    void yieldKeys(WId to)
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QWindow *own = m_view ? m_view->windowHandle() : nullptr;
        if (!x11 || !own || !to)
            return;
        holdKeys(false);
        xcb_connection_t *connection = x11->connection();
        xcb_get_input_focus_reply_t *focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        if (!focus)
            return;
        const bool held = focus->focus == xcb_window_t(own->winId());
        std::free(focus);
        if (!held)
            return;
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(to), XCB_CURRENT_TIME);
        xcb_flush(connection);
    }

    void send(const QJsonObject &message)
    {
        if (m_ending)
            return;
        const QByteArray line = blockchannel::frame(message);
        for (qsizetype sent = 0; sent < line.size();) {
            const ssize_t wrote = ::write(m_output, line.constData() + sent, size_t(line.size() - sent));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                qCWarning(lcBlockChild) << "the application's channel is closed";
                QCoreApplication::exit(0);
                return;
            }
            sent += wrote;
        }
    }

    std::unique_ptr<BlockEditorHost> m_owned;
    BlockEditorHost &m_host;
    bool m_ending = false;
    // Whether the view's window takes the keys, as last told to the application.
    bool m_focused = false;
    int m_output;
    QSocketNotifier m_input;
    QPointer<QWidget> m_view;
    QPointer<QWindow> m_embedder;
    QByteArray m_buffer;
};

} // namespace

int main(int argc, char **argv)
{
    // Standard output is the channel: the engine's own messages go to the
    // error output instead, and its helper processes do not inherit the channel.
    const int output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (output < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;

    // As in the application: the engine's score of lines on its graphics
    // set-up stays out of the log (QT_LOGGING_RULES can bring it back).
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QString assets;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--assets")); at >= 0 && at + 1 < args.size())
        assets = args[at + 1];
    // The application stays in charge of when the child ends.
    app.setQuitOnLastWindowClosed(false);
    int code = 0;
    {
        Child child(std::make_unique<BlockEditorHost>(assets), output);
        code = app.exec();
    }
    return code;
}
