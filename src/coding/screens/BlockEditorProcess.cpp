#include "BlockEditorProcess.h"

#include "BlockEditorChannel.h"

#include "coding/CodingController.h"
#include "core/Registry.h"
#include "settings/Translations.h"
#include "shell/widgets/OverForeignWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

#include <utility>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

Q_LOGGING_CATEGORY(lcBlockProcess, "brenlow.coding.blocks.process")

namespace brenlow {

// The native window that the child's page joins. It shows only once the page
// has loaded: until then the coding page's loader is seen in its place.
class BlockEditorSocket : public QWidget {
public:
    explicit BlockEditorSocket(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("BlockEditorWindow"));
        // Native itself, while the pages around it keep drawing into the window's one surface.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        // The window's messages and notices stand over the child's window.
        OverForeignWindows::holdsForeignWindow(this);
        hide();
    }
    // Called whenever its native window is made (again); cleared once the view is retired.
    std::function<void()> created;

protected:
    bool event(QEvent *event) override
    {
        const bool done = QWidget::event(event);
        if (event->type() == QEvent::WinIdChange && internalWinId() && created)
            created();
        return done;
    }
};

namespace {

// The page's area on the coding page; the socket fills it.
class EditorArea : public QWidget {
public:
    // Called on every change of size; cleared once the view is retired.
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (auto *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
        if (resized)
            resized();
    }

    bool event(QEvent *event) override
    {
        const bool done = QWidget::event(event);
        if (event->type() == QEvent::ParentChange)
            moveNativeWindows();
        return done;
    }

private:
    // The area is handed between the coding page and the editor's own window
    // hidden, with no window of its own, and Qt moves a native child's window
    // along only with an ancestor that has one: the socket's window is moved
    // here into the window that the area is now in. Left behind, it would be
    // destroyed with that window while the socket still counts it its own.
    void moveNativeWindows()
    {
        for (auto *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            QWindow *window = child->windowHandle();
            const QWidget *host = window ? child->nativeParentWidget() : nullptr;
            if (host && host->windowHandle() && window->parent() != host->windowHandle())
                window->setParent(host->windowHandle());
        }
    }
};

// The control of the window that holds its focus, also while the toolkit
// takes the window as inactive (the page's window holds the input focus).
QWidget *focusIn(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window->focusWidget();
}

} // namespace

BlockEditorProcess::BlockEditorProcess(QString program, QString assetsFolder, int keepWaitMs)
    : m_program(std::move(program)), m_folder(std::move(assetsFolder)), m_releaseWait(new QTimer(this)),
      m_keepWait(new QTimer(this)), m_keepWaitMs(keepWaitMs)
{
    m_releaseWait->setObjectName(QStringLiteral("BlockEditorReleaseWait"));
    m_releaseWait->setSingleShot(true);
    m_releaseWait->setInterval(kReleaseWaitMs);
    connect(m_releaseWait, &QTimer::timeout, this, [this] { releaseWaitEnded(false); });
    m_keepWait->setObjectName(QStringLiteral("BlockEditorKeepWait"));
    m_keepWait->setSingleShot(true);
    connect(m_keepWait, &QTimer::timeout, this, [this] { releaseWaitEnded(true); });
    // The keyboard acts where the focus shows: a control of the window that
    // takes the focus takes the keys from the page's window.
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &BlockEditorProcess::giveKeysBackIfTaken);
}

BlockEditorProcess::~BlockEditorProcess()
{
    m_releasing = false;
    if (QProcess *process = std::exchange(m_process, nullptr))
        tellToQuit(process);
    // Every child, the page's and those of ended pages, gets its time to end.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        if (!process->waitForFinished(kQuitWaitMs))
            process->kill();
    }
    delete m_view.data();
    for (const QPointer<QWidget> &view : std::as_const(m_retired))
        delete view.data();
    delete m_holder.data();
}

void BlockEditorProcess::tellToQuit(QProcess *process)
{
    process->disconnect(this);
    process->write(blockchannel::frame({{QStringLiteral("op"), QLatin1String(blockchannel::kQuit)}}));
    process->closeWriteChannel();
}

bool BlockEditorProcess::platformEmbeds()
{
    const auto *integration = QGuiApplicationPrivate::platformIntegration();
    return integration && integration->hasCapability(QPlatformIntegration::ForeignWindows);
}

qint64 BlockEditorProcess::childId() const { return m_process ? m_process->processId() : 0; }

QWidget *BlockEditorProcess::view()
{
    // A coding page that opens again before the release ended keeps the page.
    m_releasing = false;
    m_releaseWait->stop();
    m_keepWait->stop();
    if (!m_view) {
        auto *area = new EditorArea;
        area->resized = [this] { sendSize(); };
        area->setObjectName(QStringLiteral("BlockEditorView"));
        area->setAccessibleName(translate(QStringLiteral("Blocks")));
        m_view = area;
        m_socket = new BlockEditorSocket(area);
        m_socket->created = [this] { sendEmbed(); };
    }
    if (!m_process)
        start();
    return m_view;
}

void BlockEditorProcess::start()
{
    auto *process = new QProcess(this);
    m_process = process;
    m_answers.clear();
    process->setProgram(m_program);
    process->setArguments({QStringLiteral("--assets"), m_folder});
    // Its engine's messages join the application's.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // The child ends with the application, however that ends (it also ends
    // when its input closes).
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == m_process)
            readAnswers();
    });
    connect(process, &QProcess::finished, this, [this, process] { childEnded(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            childEnded(process);
    });
    if (auto *coding = Registry::find<CodingController>())
        coding->isWebViewCreated = true;
    process->start();
    sendSize();
    sendEmbed();
}

void BlockEditorProcess::send(const QJsonObject &message)
{
    if (m_process)
        m_process->write(blockchannel::frame(message));
}

void BlockEditorProcess::sendEmbed()
{
    if (m_socket && m_socket->internalWinId())
        send({{QStringLiteral("op"), QLatin1String(blockchannel::kEmbed)},
              {QStringLiteral("window"), QString::number(m_socket->internalWinId())}});
}

void BlockEditorProcess::sendSize()
{
    if (m_view)
        send({{QStringLiteral("op"), QLatin1String(blockchannel::kResize)},
              {QStringLiteral("width"), m_view->width()},
              {QStringLiteral("height"), m_view->height()}});
}

void BlockEditorProcess::loadPage(const QString &languageCode)
{
    auto *coding = Registry::find<CodingController>();
    QString language = languageCode;
    if (coding && coding->isUrlLoaded) {
        // The run's page is there already, or it was released (or its child
        // ended) and comes back in its first language.
        if (m_process && (m_loading || m_loaded))
            return;
        if (!m_language.isEmpty())
            language = m_language;
    }
    view();
    m_language = language;
    if (!m_process) {
        // The child could not start: the block area stays empty.
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
        return;
    }
    m_loading = true;
    send({{QStringLiteral("op"), QLatin1String(blockchannel::kLoad)}, {QStringLiteral("language"), language}});
}

void BlockEditorProcess::evaluate(const QString &script, Done done) { post(script, std::move(done)); }

void BlockEditorProcess::evaluateLasting(const QString &script, Done done)
{
    if (const quint64 id = post(script, std::move(done)))
        m_lasting.insert(id);
}

quint64 BlockEditorProcess::post(const QString &script, Done done)
{
    if (!m_process) {
        if (done)
            done(QVariant());
        return 0;
    }
    // The child holds a script sent while the page loads until it has loaded.
    const quint64 id = ++m_nextScript;
    m_waiting.insert(id, std::move(done));
    send({{QStringLiteral("op"), QLatin1String(blockchannel::kEval)},
          {QStringLiteral("id"), double(id)},
          {QStringLiteral("script"), script}});
    return id;
}

void BlockEditorProcess::readAnswers()
{
    m_answers += m_process->readAllStandardOutput();
    for (const QJsonObject &answer : blockchannel::take(m_answers))
        handle(answer);
}

void BlockEditorProcess::handle(const QJsonObject &answer)
{
    const QString kind = answer.value(QStringLiteral("ev")).toString();
    if (kind == QLatin1String(blockchannel::kResult)) {
        const quint64 id = quint64(answer.value(QStringLiteral("id")).toDouble());
        const Done done = m_waiting.take(id);
        m_lasting.remove(id);
        if (done)
            done(blockchannel::decodeValue(answer.value(QStringLiteral("value")).toString()));
        endIfReleased();
    } else if (kind == QLatin1String(blockchannel::kRequested)) {
        if (auto *coding = Registry::find<CodingController>()) {
            coding->pageAddress = answer.value(QStringLiteral("address")).toString();
            coding->isUrlLoaded = true;
            coding->setIsPageRequested(true);
        }
    } else if (kind == QLatin1String(blockchannel::kKey)) {
        // Pressed in the page's window: the application acts on it as if pressed on the page's area.
        if (m_view && answer.value(QStringLiteral("key")).toString() == QLatin1String("Escape")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(m_view, &press);
            // What it closed (a menu of the window) gave the focus back to its
            // control, also in a window that the toolkit takes as inactive.
            giveKeysBackIfTaken();
        }
    } else if (kind == QLatin1String(blockchannel::kFocus)) {
        // A click gave the page's window the keys: the control of the window
        // that had them gives its focus (and its ring) up to the editor's area.
        m_pageHasKeys = answer.value(QStringLiteral("in")).toBool();
        QWidget *focused = m_view ? focusIn(m_view->window()) : nullptr;
        if (m_pageHasKeys && focused && focused != m_view)
            m_view->setFocus(Qt::OtherFocusReason);
    } else if (kind == QLatin1String(blockchannel::kLoaded)) {
        const bool ok = answer.value(QStringLiteral("ok")).toBool();
        m_loaded = ok;
        m_loading = false;
        if (m_socket)
            m_socket->setVisible(ok);
        emit loadFinished(ok);
        endIfReleased();
    }
}

void BlockEditorProcess::giveKeysBackIfTaken()
{
    if (!m_pageHasKeys || !m_process || !m_view || !m_view->isVisible())
        return;
    QWidget *window = m_view->window();
    QWidget *focus = focusIn(window);
    if (!focus || focus == m_view || m_view->isAncestorOf(focus) || !window->internalWinId())
        return;
    send({{QStringLiteral("op"), QLatin1String(blockchannel::kYield)},
          {QStringLiteral("window"), QString::number(window->internalWinId())}});
}

void BlockEditorProcess::failWaiting()
{
    m_lasting.clear();
    const auto waiting = std::exchange(m_waiting, {});
    for (const Done &done : waiting)
        if (done)
            done(QVariant());
}

void BlockEditorProcess::childEnded(QProcess *process)
{
    process->deleteLater();
    if (process != m_process)
        return;
    qCWarning(lcBlockProcess) << "the block editor's process ended:" << process->errorString();
    m_process = nullptr;
    m_pageHasKeys = false;
    const bool wasLoading = std::exchange(m_loading, false);
    m_loaded = false;
    if (m_socket)
        m_socket->hide();
    if (auto *coding = Registry::find<CodingController>())
        coding->isWebViewCreated = false;
    failWaiting();
    if (wasLoading)
        emit loadFinished(false);
    endIfReleased();
}

void BlockEditorProcess::hold(QWidget *view)
{
    if (!view || view->parentWidget())
        return;
    if (!m_holder) {
        m_holder = new QWidget;
        m_holder->setObjectName(QStringLiteral("BlockEditorHolder"));
        // Its native window is made now, so that the socket's window moves
        // into it as the view joins it.
        m_holder->winId();
    }
    view->setParent(m_holder);
}

void BlockEditorProcess::release()
{
    if (!m_view)
        return;
    hold(m_view);
    if (m_releasing)
        return;
    m_releasing = true;
    // A page that never answers ends all the same.
    m_releaseWait->start();
    endIfReleased();
}

void BlockEditorProcess::releaseWaitEnded(bool keepWaitEnded)
{
    if (!m_releasing)
        return;
    // The user's work is waited for longer; the window goes on meanwhile.
    if (!keepWaitEnded && !m_lasting.isEmpty() && m_keepWaitMs > kReleaseWaitMs) {
        m_keepWait->start(m_keepWaitMs - kReleaseWaitMs);
        return;
    }
    endPage();
}

void BlockEditorProcess::endIfReleased()
{
    if (m_releasing && m_waiting.isEmpty())
        endPage();
}

void BlockEditorProcess::endPage()
{
    m_releasing = false;
    m_releaseWait->stop();
    m_keepWait->stop();
    m_loaded = false;
    m_loading = false;
    m_pageHasKeys = false;
    auto *view = static_cast<EditorArea *>(m_view.data());
    m_view = nullptr;
    if (view) {
        view->resized = {};
        if (m_socket)
            m_socket->created = {};
    }
    if (QProcess *process = std::exchange(m_process, nullptr)) {
        // The view's window holds the child's until the child has gone.
        tellToQuit(process);
        if (view) {
            view->hide();
            hold(view);
            m_retired.removeAll(nullptr);
            m_retired.append(view);
            connect(process, &QProcess::finished, view, &QObject::deleteLater);
        }
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QTimer::singleShot(kQuitWaitMs, process, [process] { process->kill(); });
    } else {
        delete view;
    }
    failWaiting();
    if (auto *coding = Registry::find<CodingController>()) {
        coding->isWebViewCreated = false;
        coding->setIsPageRequested(false);
    }
}

QImage BlockEditorProcess::viewPicture()
{
    // The child draws the page into its own window: its pixels are on the screen only.
    if (!m_socket || !m_socket->isVisible() || !m_socket->internalWinId())
        return {};
    QScreen *screen = m_socket->screen();
    if (!screen)
        return {};
    QImage picture = screen->grabWindow(m_socket->internalWinId()).toImage();
    picture.setDevicePixelRatio(m_socket->devicePixelRatioF());
    return picture;
}

} // namespace brenlow
