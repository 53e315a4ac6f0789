/*
 * Runs the block editor page in a web view, loaded from a loopback server and held to that
 * server's origin. Loading starts the server, builds the view on demand and queues scripts until
 * the page has finished; after that they run directly. Counts of running, waiting and lasting
 * scripts decide when a release may end the view, its page and their profile. Opening the view
 * again calls a pending release off. Escape goes to the page first and is passed on only when the
 * page had nothing to close.
 */
#include "BlockEditorHost.h"

#include "BlockEditorServer.h"

#include "coding/CodingController.h"
#include "core/Registry.h"
#include "settings/Translations.h"
#include "settings/files/AssetBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

#include <utility>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcBlockEditor, "brenlow.coding.blocks")

namespace brenlow {

namespace {

bool sameOrigin(const QUrl &url, const QUrl &origin)
{
    // A URL without an explicit port reports -1, so it does not match an origin that names one.
    return url.scheme() == origin.scheme() && url.host() == origin.host() && url.port() == origin.port();
}

// Lets through only what the page's own server serves (and the page's inline data).
class OriginInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    OriginInterceptor(BlockEditorHost &host, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_host(host) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        // The origin is asked for at each request, because the server's port is known only once it
        // has started.
        if (url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("blob") ||
            sameOrigin(url, m_host.origin()))
            return;
        info.block(true);
        m_host.noteRefused(url);
    }

private:
    BlockEditorHost &m_host;
};

// A page that stays on its origin.
class OriginPage : public QWebEnginePage {
public:
    OriginPage(QWebEngineProfile *profile, BlockEditorHost &host) : QWebEnginePage(profile, &host), m_host(host) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // Stricter than the interceptor: data and blob addresses may be fetched by the page but
        // not navigated to.
        if (sameOrigin(url, m_host.origin()))
            return true;
        m_host.noteRefused(url);
        return false;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (level == ErrorMessageLevel)
            qCWarning(lcBlockEditor) << "page:" << message << source << line;
    }

private:
    BlockEditorHost &m_host;
};

// The page closes what it has open; false when nothing was.
const QString kCloseOpenMenu = QStringLiteral("!!(window.closeOpenMenu && window.closeOpenMenu())");

QString defaultAssetsFolder()
{
    if (auto *bundle = Registry::find<AssetBundle>())
        return bundle->dataDir() + QStringLiteral("/assets");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
}

} // namespace

// Only constructs the server; loadPage() starts it. The server is given m_folder, which therefore
// has to be initialised before it, and assetsFolder is empty after the move.
BlockEditorHost::BlockEditorHost(QString assetsFolder, quint16 preferredPort)
    : m_folder(assetsFolder.isEmpty() ? defaultAssetsFolder() : std::move(assetsFolder)),
      m_preferredPort(preferredPort),
      m_server(std::make_unique<BlockEditorServer>(m_folder))
{
}

BlockEditorHost::~BlockEditorHost() { endPage(); }

void BlockEditorHost::endPage()
{
    // The view and its page go before their profile, which holds the
    // engine's storage, caches and network side for them.
    QWebEnginePage *page = m_view ? m_view->page() : nullptr;
    delete m_view.data();
    // The page's parent is this host, not the view, so it outlives the view and needs its own
    // delete. Its pointer was fetched above while the view still existed.
    delete page;
    delete m_profile;
    m_profile = nullptr;
}

void BlockEditorHost::release()
{
    if (!m_view || m_releasing)
        return;
    m_releasing = true;
    // A page that never answers ends all the same.
    QTimer::singleShot(kReleaseWaitMs, this, [this, release = ++m_releases] { releaseWaitEnded(release, false); });
    // With no script running or waiting the view ends at once, and the timer later finds
    // m_releasing false.
    endIfReleased();
}

void BlockEditorHost::releaseWaitEnded(int release, bool keepWaitEnded)
{
    // The number tells releases apart. If release 1 is called off by view() and release 2 follows
    // a second later, the timer of release 1 arrives with 1 against 2 and must not cut release 2
    // short.
    if (!m_releasing || m_releases != release)
        return;
    // The user's work is waited for longer; the window goes on meanwhile.
    if (!keepWaitEnded && m_lasting > 0) {
        // 60000 - 3000 leaves 57000 ms, so the whole wait is kKeepWaitMs counted from the release.
        QTimer::singleShot(kKeepWaitMs - kReleaseWaitMs, this, [this, release] { releaseWaitEnded(release, true); });
        return;
    }
    endView();
}

void BlockEditorHost::endIfReleased()
{
    if (m_releasing && m_running == 0 && m_waiting.isEmpty())
        endView();
}

void BlockEditorHost::endView()
{
    // Cleared before endPage(): deleting the page answers its running scripts with an invalid
    // value, and those answers call endIfReleased(), which must not enter here again.
    m_releasing = false;
    endPage();
    m_loaded = false;
    m_loading = false;
    m_running = 0;
    m_lasting = 0;
    // Scripts still waiting for the page fail with it.
    const auto waiting = std::exchange(m_waiting, {});
    // The list was taken out of m_waiting first, so a callback that calls evaluate() cannot change
    // the list being walked. As m_view is null by now, such a call is answered immediately.
    for (const auto &[script, done] : waiting)
        if (done)
            done(QVariant());
    // isUrlLoaded and m_language stay as they are; loadPage() uses them to bring the page back in
    // its first language.
    if (auto *coding = Registry::find<CodingController>()) {
        coding->isWebViewCreated = false;
        coding->setIsPageRequested(false);
    }
}

QUrl BlockEditorHost::origin() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    // Falls back to the preferred port while the server reports 0.
    url.setPort(m_server->port() ? m_server->port() : m_preferredPort);
    return url;
}

QUrl BlockEditorHost::pageUrl(const QString &languageCode) const
{
    QUrl url = origin();
    url.setPath(QStringLiteral("/blockly/index_win_and_ios.html"));
    // Encoding keeps the code a single parameter: `a&b` becomes `lang=a%26b`.
    url.setQuery(QStringLiteral("lang=") + QString::fromLatin1(QUrl::toPercentEncoding(languageCode)));
    return url;
}

void BlockEditorHost::noteRefused(const QUrl &url)
{
    qCWarning(lcBlockEditor) << "refused a request outside the page's origin:" << url.toString();
    m_refused.append(url.toString());
}

void BlockEditorHost::createView()
{
    // The view's data: the user's application data folder, or none at all.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString dataFolder;
    if (!base.isEmpty() && QDir::isAbsolutePath(base)) {
        const QString folder = base + QStringLiteral("/Corbanel/Brenlow/Coding");
        if (QDir().mkpath(folder))
            dataFolder = folder;
    }
    // An empty or relative base, or a folder that cannot be made, leads to an off-the-record
    // profile that keeps its data in memory.
    if (dataFolder.isEmpty()) {
        m_profile = new QWebEngineProfile(this);
    } else {
        m_profile = new QWebEngineProfile(QStringLiteral("Coding"), this);
        m_profile->setPersistentStoragePath(dataFolder + QStringLiteral("/storage"));
        m_profile->setCachePath(dataFolder + QStringLiteral("/cache"));
    }
    // Owned by the profile and set before the page exists, so the first load is filtered too.
    m_profile->setUrlRequestInterceptor(new OriginInterceptor(*this, m_profile));
    m_view = new QWebEngineView;
    // Ahead of the application's own handling of Escape (installed earlier,
    // so asked later).
    qApp->installEventFilter(this);
    m_view->setObjectName(QStringLiteral("BlockEditorView"));
    m_view->setAccessibleName(translate(QStringLiteral("Blocks")));
    auto *page = new OriginPage(m_profile, *this);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // Both flags change before the queue is emptied, so a callback that evaluates another
        // script goes straight to run() instead of being queued again.
        m_loaded = ok;
        m_loading = false;
        // Scripts that waited run now, or fail with the page.
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &[script, done] : waiting) {
            if (ok)
                run(script, done);
            else if (done)
                done(QVariant());
        }
        emit loadFinished(ok);
        endIfReleased();
    });
    if (auto *coding = Registry::find<CodingController>())
        coding->isWebViewCreated = true;
}

QWidget *BlockEditorHost::view()
{
    // A coding page that opens again before the release ended keeps the page.
    m_releasing = false;
    if (!m_view)
        createView();
    return m_view;
}

// With a CodingController, a page that is loading or loaded is kept. After `en`, a release and
// then `de`, the page loads in `en` again; a failed load is retried the same way. Without a
// controller, each call loads the given language.
void BlockEditorHost::loadPage(const QString &languageCode)
{
    auto *coding = Registry::find<CodingController>();
    QString language = languageCode;
    if (coding && coding->isUrlLoaded) {
        // The run's page is there already, or it was released and comes back
        // in its first language.
        if (m_view && (m_loading || m_loaded))
            return;
        if (!m_language.isEmpty())
            language = m_language;
    }
    // No loadFinished follows from here; Child notices that the page is neither loading nor loaded
    // and answers for it.
    if (m_server->start(m_preferredPort) == 0)
        return;
    view();
    m_language = language;
    const QUrl url = pageUrl(language);
    if (coding) {
        coding->pageAddress = url.adjusted(QUrl::RemoveQuery).toString();
        // Set when the page is requested, not when it has finished, and kept through a release.
        coding->isUrlLoaded = true;
        coding->setIsPageRequested(true);
    }
    // Set before load(), so that scripts sent from now on wait for the page.
    m_loading = true;
    m_view->load(url);
}

bool BlockEditorHost::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, this sees the events of all its objects, so everything except
    // a plain Escape press in the view is let through quickly. m_passingEscape lets the press
    // re-sent by passEscape() through; otherwise it would be caught again without end.
    if (event->type() != QEvent::KeyPress || m_passingEscape || !m_view)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The engine may deliver keys to a child widget of the view, so descendants count as well.
    if (!widget || (widget != m_view && !m_view->isAncestorOf(widget)))
        return false;
    escapePressed();
    return true;
}

// The answer comes later, possibly after the host has gone, hence the QPointer. An invalid result
// converts to false and so passes Escape on. While the page loads, the question waits in the
// queue.
void BlockEditorHost::escapePressed()
{
    QPointer<BlockEditorHost> self(this);
    // A page that is gone or failed to answer has nothing open.
    evaluate(kCloseOpenMenu, [self](const QVariant &closed) {
        if (self && !closed.toBool())
            self->passEscape();
    });
}

void BlockEditorHost::passEscape()
{
    // A handler set through setUnusedEscape(), as Child does, replaces the re-sent key press.
    if (m_unusedEscape) {
        m_unusedEscape();
        return;
    }
    if (!m_view)
        return;
    QPointer<BlockEditorHost> self(this);
    m_passingEscape = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &press);
    // Handling the press may destroy this host, so the member is touched only if it still exists.
    if (self)
        m_passingEscape = false;
}

// Without a view, done is called before this returns; callers must have their state ready for
// that.
void BlockEditorHost::evaluate(const QString &script, Done done)
{
    if (!m_view) {
        if (done)
            done(QVariant());
        return;
    }
    if (m_loading) {
        m_waiting.append({script, std::move(done)});
        return;
    }
    run(script, std::move(done));
}

void BlockEditorHost::evaluateLasting(const QString &script, Done done)
{
    // Counted before evaluate(), which may answer at once: the count then goes from 0 to 1 and
    // back.
    ++m_lasting;
    QPointer<BlockEditorHost> self(this);
    evaluate(script, [self, done = std::move(done)](const QVariant &result) {
        // endView() sets the count to 0 before it fails the waiting scripts, so their answers must
        // not take it below zero.
        if (self && self->m_lasting > 0)
            --self->m_lasting;
        if (done)
            done(result);
    });
}

void BlockEditorHost::run(const QString &script, Done done)
{
    // Every script is answered (a release waits for the answers).
    ++m_running;
    QPointer<BlockEditorHost> self(this);
    QPointer<QWebEngineView> view = m_view;
    m_view->page()->runJavaScript(script, [self, view, done = std::move(done)](const QVariant &result) {
        // An answer counts only for the view it was asked of; one from a deleted view must not
        // lower the count of its successor.
        if (self && view && view == self->m_view && self->m_running > 0)
            --self->m_running;
        if (done)
            done(result);
        // Checked after done, so a further script started there keeps the release waiting. done
        // may also have destroyed the host.
        if (self)
            self->endIfReleased();
    });
}

} // namespace brenlow
