#pragma once

#include "BlockEditor.h"
#include "BlockEditorServer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;

namespace brenlow {

// The real block editor: a web view created when the coding page opens and
// ended when it leaves, showing the page that the application's own loopback
// server serves from data/assets/. The view loads and navigates only within
// that server's origin; every other request is refused (and noted).
class BlockEditorHost : public BlockEditor {
    Q_OBJECT
public:
    // assetsFolder: the folder the server serves (data/assets by default);
    // preferredPort: the port its server takes unless another program holds it.
    explicit BlockEditorHost(QString assetsFolder = {}, quint16 preferredPort = BlockEditorServer::kPreferredPort);
    ~BlockEditorHost() override;

    QWidget *view() override;
    void loadPage(const QString &languageCode) override;
    // A script sent while the page loads waits for it, so that it meets the
    // page's functions and not the empty document before them.
    void evaluate(const QString &script, Done done = {}) override;
    void evaluateLasting(const QString &script, Done done) override;
    void release() override;

    BlockEditorServer &server() { return *m_server; }
    // The page's origin, "http://127.0.0.1:<port>".
    QUrl origin() const;
    // The page's address with its language.
    QUrl pageUrl(const QString &languageCode) const;
    bool isLoaded() const { return m_loaded; }
    bool hasView() const { return !m_view.isNull(); }
    bool isLoading() const override { return m_loading; }
    // Requests and navigations refused for leaving the origin.
    const QStringList &refused() const { return m_refused; }
    void noteRefused(const QUrl &url);

    // Escape pressed in the page goes to the page first: it closes what the
    // page has open (a menu, a drop-down, a flyout). An Escape that finds
    // nothing open there is the application's: by default it is pressed
    // again on the view, where the application's own handling meets it as
    // on any other control of the coding page (it leaves the page); the
    // editor's own process sends it to the application instead.
    void setUnusedEscape(std::function<void()> unused) { m_unusedEscape = std::move(unused); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createView();
    void run(const QString &script, Done done);
    // Ends the page once a release is asked for and nothing is waited for.
    void endIfReleased();
    void endView();
    // A release's wait of `waitMs` has run out.
    void releaseWaitEnded(int release, bool keepWaitEnded);
    // Deletes the view, its page and their profile.
    void endPage();
    void escapePressed();
    void passEscape();

    QString m_folder;
    quint16 m_preferredPort;
    std::unique_ptr<BlockEditorServer> m_server;
    QWebEngineProfile *m_profile = nullptr;
    QPointer<QWebEngineView> m_view;
    bool m_loaded = false;
    bool m_loading = false;
    // The language of the run's page, kept for a load after a release.
    QString m_language;
    bool m_releasing = false;
    int m_releases = 0;
    // Scripts sent to the page and not answered yet; lasting ones (sent or
    // waiting for the load) not answered yet.
    int m_running = 0;
    int m_lasting = 0;
    QList<std::pair<QString, Done>> m_waiting;
    QStringList m_refused;
    std::function<void()> m_unusedEscape;
    // An Escape on its way to the application, not the page's.
    bool m_passingEscape = false;
};

} // namespace brenlow
