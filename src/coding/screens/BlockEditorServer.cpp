/*
 * Serves the files of one folder over HTTP on the loopback address. start() opens the listener,
 * which attaches a byte counter to each socket before the HTTP server gets it. A complete request
 * arrives in handleRequest, which resets that counter, checks the Host header and the method, and
 * turns the path into a file through languageFile or resolve. The two agree on failure: no value
 * means a 404. The port that start() records is also what the Host check compares with, so
 * requests are answered with files only after it has succeeded.
 */
#include "BlockEditorServer.h"

#include "core/MyApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

Q_LOGGING_CATEGORY(lcBlockServer, "brenlow.coding.server")

namespace brenlow {

namespace {

// Counts what a connection sent since its last complete request, and closes it
// once that passes the limit. Its slot is connected before the HTTP server's,
// so it sees each arrival before the server reads it; the socket's read buffer
// is capped as well, so even data held for a request under way stays bounded.
class RequestLimit : public QObject {
public:
    // Owned by the socket it watches, so the raw pointer lives as long as this object does.
    RequestLimit(QTcpSocket *socket, qint64 limit) : QObject(socket), m_socket(socket), m_limit(limit)
    {
        socket->setReadBufferSize(limit);
        connect(socket, &QTcpSocket::readyRead, this, &RequestLimit::arrived);
    }
    void requestDone() { m_bytes = 0; }

private:
    void arrived()
    {
        m_bytes += m_socket->bytesAvailable();
        // Reaching the limit is enough: with a limit of 1000, arrivals of 600 and 400 bytes, each
        // read out in between, make 1000 and close the connection. m_closing keeps arrivals before
        // the queued abort from logging and queueing again.
        if (m_bytes < m_limit || m_closing)
            return;
        m_closing = true;
        qCWarning(lcBlockServer) << "a request larger than" << m_limit << "bytes; closing its connection";
        // Closed after this arrival has been delivered: the server's own slot
        // still runs for it and must find its request alive.
        QMetaObject::invokeMethod(
            m_socket, [socket = QPointer<QTcpSocket>(m_socket)] {
                if (socket)
                    socket->abort();
            },
            Qt::QueuedConnection);
    }

    QTcpSocket *m_socket;
    qint64 m_limit;
    qint64 m_bytes = 0;
    bool m_closing = false;
};

class LimitedTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Must come before addPendingConnection: slots run in the order they were connected, and
        // the HTTP server connects its own once it takes the pending socket.
        new RequestLimit(socket, BlockEditorServer::kMaxRequestBytes);
        addPendingConnection(socket);
    }
};

} // namespace

BlockEditorServer::BlockEditorServer(QString assetsFolder, QObject *parent)
    : QAbstractHttpServer(parent), m_folder(std::move(assetsFolder))
{
}

// A second call returns the port already in use and ignores its argument. 0 means that nothing
// listens; m_port then stays 0, so a later call tries again.
quint16 BlockEditorServer::start(quint16 preferred)
{
    if (m_port != 0)
        return m_port;
    auto *listener = new LimitedTcpServer(this);
    if (!listener->listen(QHostAddress::LocalHost, preferred)) {
        // Another program holds the port: our page must not be served by it.
        qCInfo(lcBlockServer) << "port" << preferred << "is taken; using a free loopback port";
        // Port 0 lets the system choose a free one, which is why the real number is read back from
        // the listener below.
        if (!listener->listen(QHostAddress::LocalHost, 0)) {
            qCWarning(lcBlockServer) << "the block editor's server could not listen";
            delete listener;
            return 0;
        }
    }
    bind(listener);
    m_port = listener->serverPort();
    return m_port;
}

// Judges by the last extension of the last segment, without regard to case: "/media/Clip.MP3"
// gives "audio/mpeg", while "/v1.2/readme" has no dot in "readme" and gives an empty type. An
// empty type makes handleRequest leave the header out. A path ending in a slash is HTML because
// resolve answers it with index.html.
QByteArray BlockEditorServer::contentType(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return "text/html";
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("html"), "text/html"},
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("xhtml"), "application/xhtml+xml"},
        {QStringLiteral("js"), "application/javascript"},
        {QStringLiteral("mjs"), "application/javascript"},
        {QStringLiteral("css"), "text/css"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("wav"), "audio/wav"},
        {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("m4a"), "audio/mp4"},
        {QStringLiteral("aac"), "audio/aac"},
        {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("webm"), "video/webm"},
        {QStringLiteral("avi"), "video/x-msvideo"},
        {QStringLiteral("mov"), "video/quicktime"},
        {QStringLiteral("zip"), "application/zip"},
        {QStringLiteral("tar"), "application/x-tar"},
        {QStringLiteral("rar"), "application/vnd.rar"},
        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("wasm"), "application/wasm"},
    };
    const QString last = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return types.value(last.mid(dot + 1).toLower());
}

std::optional<QString> BlockEditorServer::resolve(const QString &assetsFolder, const QByteArray &encodedPath)
{
    // Encoded dots, slashes and backslashes never name one of our files.
    const QByteArray lower = encodedPath.toLower();
    // Checked before decoding, since afterwards "%2f" could not be told from a real separator.
    // Decoding happens once, so "%252e" becomes the literal name "%2e" and not a dot.
    if (!encodedPath.startsWith('/') || lower.contains("%2e") || lower.contains("%2f") || lower.contains("%5c") ||
        encodedPath.contains('\\') || lower.contains("%00"))
        return std::nullopt;
    QString path = QUrl::fromPercentEncoding(encodedPath);
    if (path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return std::nullopt;
    if (path.endsWith(QLatin1Char('/')))
        path += QStringLiteral("index.html");
    // The leading slash is cut off first, so "/media/a.png" gives "media" and "a.png". An empty
    // segment, as in "/media//a.png", is refused just like "." and "..".
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const QString &segment : segments)
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;

    // Empty when the folder does not exist, in which case no path resolves. Both sides of the
    // comparison below must be canonical, or a link in the folder's own path would make every file
    // seem outside it.
    const QString root = QFileInfo(assetsFolder).canonicalFilePath();
    if (root.isEmpty())
        return std::nullopt;
    const QFileInfo file(root + QLatin1Char('/') + segments.join(QLatin1Char('/')));
    // A folder asked for without its final slash is not a file, so it is refused and not answered
    // with its index.html.
    if (!file.isFile())
        return std::nullopt;
    // A link inside the folder may not lead out of it.
    const QString real = file.canonicalFilePath();
    // The slash belongs to the comparison: without it, a root of "/data/assets" would also accept
    // "/data/assets-old/x".
    if (!real.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    return real;
}

std::optional<QString> BlockEditorServer::languageFile(const QString &assetsFolder, const QByteArray &encodedPath)
{
    static const QByteArray prefix = "/i18n/";
    static const QByteArray suffix = ".json";
    if (!encodedPath.startsWith(prefix) || !encodedPath.endsWith(suffix))
        return std::nullopt;
    // Only a code of the list reaches the file system, compared as sent.
    const QByteArray code = encodedPath.mid(prefix.size(), encodedPath.size() - prefix.size() - suffix.size());
    // For "/i18n/de.json" the code is 13 - 6 - 5 = 2 characters, "de". The prefix ends in a slash
    // and the suffix begins with a dot, so they cannot overlap and the length is never negative.
    if (!MyApp::supportedLocales.contains(QString::fromLatin1(code)))
        return std::nullopt;
    return resolve(assetsFolder, prefix + code + suffix);
}

// The port must be present and equal: for 8080, "LOCALHOST:8080" passes, but "localhost" alone
// does not. A web page whose own host name resolves to this machine still sends that name, and is
// refused.
bool BlockEditorServer::isOwnHost(const QByteArray &host, quint16 port)
{
    const QByteArray name = host.trimmed().toLower();
    const QByteArray suffix = ':' + QByteArray::number(port);
    return port != 0 && (name == "127.0.0.1" + suffix || name == "localhost" + suffix);
}

bool BlockEditorServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // RequestLimit has no Q_OBJECT macro, so dynamic_cast finds it among the children. Resetting
    // here, before any refusal, lets a connection that is kept open start its next request from
    // zero.
    for (QObject *child : socket->children())
        if (auto *limit = dynamic_cast<RequestLimit *>(child))
            limit->requestDone();
    QHttpServerResponder responder = makeResponder(request, socket);
    QByteArray host;
    int hosts = 0;
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("host", Qt::CaseInsensitive) == 0) {
            host = value;
            ++hosts;
        }
    }
    // The loop keeps the last value only, so a request with several Host headers is refused
    // instead of being judged by one of them.
    if (hosts != 1 || !isOwnHost(host, m_port)) {
        qCWarning(lcBlockServer) << "a request for another host refused:" << host;
        responder.write(QHttpServerResponder::StatusCode::Forbidden);
        return true;
    }
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    if (request.method() != QHttpServerRequest::Method::Get && !head) {
        responder.write({{"Allow", "GET, HEAD"}}, QHttpServerResponder::StatusCode::MethodNotAllowed);
        return true;
    }
    // Taken fully encoded because resolve looks for the escapes themselves; the query is not part
    // of it.
    const QByteArray encodedPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    // Under "/i18n/" (in any case) only the language files are answered.
    const bool texts = encodedPath.toLower().startsWith("/i18n/");
    // "/I18N/de.json" also goes to languageFile, whose exact prefix refuses it. Sent to resolve,
    // it could reach the file on a file system that ignores case, past the list of codes.
    const std::optional<QString> file = texts ? languageFile(m_folder, encodedPath) : resolve(m_folder, encodedPath);
    QFile body(file.value_or(QString()));
    // An unreadable file gets the same answer as a missing one. Without a file, the first test
    // keeps the nameless QFile from being opened.
    if (!file || !body.open(QIODevice::ReadOnly)) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
        return true;
    }
    const QByteArray bytes = body.readAll();
    const QByteArray type = texts ? QByteArray("application/json") : contentType(QUrl::fromPercentEncoding(encodedPath));
    if (head) {
        // The headers of the answer to GET, without its body.
        responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        if (!type.isEmpty())
            responder.writeHeader("Content-Type", type);
        // Gives the size of the body that GET would send, though the body written next is empty.
        responder.writeHeader("Content-Length", QByteArray::number(bytes.size()));
        responder.writeBody(QByteArray());
        return true;
    }
    if (type.isEmpty())
        responder.write(bytes, {}, QHttpServerResponder::StatusCode::Ok);
    else
        responder.write(bytes, {{"Content-Type", type}}, QHttpServerResponder::StatusCode::Ok);
    return true;
}

// The fallback for a request that handleRequest declines by returning false; as it returns true on
// each of its paths, refusals are answered there.
void BlockEditorServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace brenlow
