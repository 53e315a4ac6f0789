#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QString>

#include <optional>

namespace brenlow {

// Serves the application's assets folder to the block editor's web view, on
// the loopback interface only. A GET of "/<path>" answers the file
// <assets>/<path> ("index.html" appended to a path ending with "/") with the
// content type that its extension gives; anything else, and every path that
// could leave the folder (dot segments, encoded dots, slashes or backslashes,
// links pointing outside), is answered 404. The page's texts come from
// "/i18n/<code>.json": the application's language file of one of its language
// codes, as application/json; any other name under "/i18n/" is answered 404.
//
// Only the web view on this computer may read the folder: a request whose Host
// is not the loopback address or "localhost" with this server's port (a page
// elsewhere that reached the port by renaming its own host) is answered 403;
// a method other than GET and HEAD is answered 405; and a connection that
// sends more than kMaxRequestBytes without completing a request (headers or a
// body far larger than the page ever sends) is closed, so no request can make
// the application hold more than a few kilobytes for it.
class BlockEditorServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr quint16 kPreferredPort = 8080;
    static constexpr qint64 kMaxRequestBytes = 16 * 1024;

    explicit BlockEditorServer(QString assetsFolder, QObject *parent = nullptr);

    // Listens on 127.0.0.1: the preferred port, or a free one when another
    // program holds it. Once per server: later calls return the same port.
    // 0 when no port could be opened.
    quint16 start(quint16 preferred = kPreferredPort);
    quint16 port() const { return m_port; }

    // The content type of a request path; empty when it has none.
    static QByteArray contentType(const QString &path);
    // The file a request path names under the assets folder; none when the
    // path is refused or no such file exists.
    static std::optional<QString> resolve(const QString &assetsFolder, const QByteArray &encodedPath);
    // The language file that a request path names ("/i18n/<code>.json" of a
    // known code); none for any other path.
    static std::optional<QString> languageFile(const QString &assetsFolder, const QByteArray &encodedPath);
    // A Host header that names this computer's loopback interface at port.
    static bool isOwnHost(const QByteArray &host, quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QString m_folder;
    quint16 m_port = 0;
};

} // namespace brenlow
