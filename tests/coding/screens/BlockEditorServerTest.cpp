// The block editor's loopback server over real sockets.
#include "coding/screens/BlockEditorServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace brenlow;

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so they are
// static too. The instance is made on the first call, shared by the tests and not deleted.
QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "server_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Status 0 means that no complete header block came. hasContentType tells a missing header from
// one with an empty value.
struct Reply {
    int status = 0;
    QByteArray contentType;
    bool hasContentType = false;
    QByteArray body;
};

// One request with the target written exactly as given; the Host header is
// the server's own address unless given (an empty one leaves it out).
Reply get(quint16 port, const QByteArray &target, const QByteArray &method = "GET",
          std::optional<QByteArray> host = std::nullopt)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // qWaitFor runs this thread's event loop while it waits, so a server living in the same thread
    // can accept and answer; a plain blocking wait would starve it.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000))
        return {};
    const QByteArray hostLine = !host ? "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n"
                                : host->isEmpty() ? QByteArray()
                                                  : "Host: " + *host + "\r\n";
    // The request is written by hand because an HTTP client may tidy ".." or escapes in a URL
    // before sending, and the path tests need them to arrive untouched.
    socket.write(method + ' ' + target + " HTTP/1.1\r\n" + hostLine + "Connection: close\r\n\r\n");
    QByteArray raw;
    // A reply that never completes shows as an empty or partial one below.
    (void)QTest::qWaitFor([&] {
        raw += socket.readAll();
        // The answer to HEAD ends with its headers.
        if (method == "HEAD" && raw.contains("\r\n\r\n"))
            return true;
        // Done when the server closes, or when the bytes after the blank line reach the stated
        // length. With "Content-Length: 13", the text 16 characters past the header's start is cut
        // at its carriage return to give 13. Lowering the case keeps the offsets, so an index
        // found in the lowered copy fits raw.
        return socket.state() == QAbstractSocket::UnconnectedState ||
               (raw.contains("\r\n\r\n") && raw.toLower().contains("content-length: ") &&
                raw.size() - raw.indexOf("\r\n\r\n") - 4 >=
                    raw.mid(raw.toLower().indexOf("content-length: ") + 16).split('\r').first().toInt());
    }, 10000);
    raw += socket.readAll();
    Reply reply;
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return reply;
    // Lines keep their carriage return here, which trimmed() removes from the type below.
    // "HTTP/1.1 200 OK" split at spaces has 200 at index 1; value() gives an empty entry for a
    // malformed line, so the status becomes 0 instead of failing.
    const QList<QByteArray> head = raw.left(headEnd).split('\n');
    reply.status = head.value(0).split(' ').value(1).toInt();
    for (const QByteArray &line : head) {
        if (line.toLower().startsWith("content-type:")) {
            reply.hasContentType = true;
            reply.contentType = line.mid(13).trimmed();
        }
    }
    reply.body = raw.mid(headEnd + 4);
    return reply;
}

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    // The second field of statm counts resident pages, taken here as 4096 bytes each: 1000 pages
    // give 4096000. Without a readable /proc the result is 0.
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

// A failed ASSERT leaves only this function: the failure is recorded, but SetUp() carries on with
// its next line. The file is flushed and closed when it goes out of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A loopback port that nobody listens on right now.
quint16 freePort()
{
    // Port 0 lets the system pick a free port. The probe stops listening when it goes out of
    // scope, so the server can take the number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Each test gets its own folder tree, removed with the temporary directory. The files to be served
// lie under data/assets, and two secrets lie outside it.
class BlockServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before sockets and their events can work.
        app();
        ASSERT_TRUE(temp.isValid());
        assets = temp.filePath("data/assets");
        write(assets + "/blockly/index.html", "<html>index</html>");
        write(assets + "/blockly/index_win_and_ios.html", "<html>page</html>");
        write(assets + "/blockly/page.js", "window.x = 1;");
        write(assets + "/blockly/notes.xyz", "plain");
        write(assets + "/blockly/README", "no dot");
        write(assets + "/svg/icon.svg", "<svg/>");
        write(assets + "/i18n/de.json", R"({"Logic": "Logik"})");
        // This file exists although xx is no known code, so a 404 for it comes from the check of
        // the code and not from a missing file.
        write(assets + "/i18n/xx.json", "{}");
        write(assets + "/i18n/notes.txt", "plain");
        // One level above the assets, just where "/../secret.txt" or "/blockly/../../secret.txt"
        // would lead if the dots were followed.
        write(temp.filePath("data/secret.txt"), "secret");
        write(temp.filePath("outside/secret.txt"), "secret");
        // A link inside the assets that points out of them: "/link/secret.txt" has no dots, so
        // looking at the path's text alone would not stop it.
        ASSERT_TRUE(QFile::link(temp.filePath("outside"), assets + "/link"));
    }

    QTemporaryDir temp;
    QString assets;
};

} // namespace

TEST_F(BlockServer, AnswersAssetsWithTheirTypes)
{
    BlockEditorServer server(assets);
    // start() takes the wanted port and returns the one in use, or 0 on failure, so requests go to
    // the returned port.
    const quint16 port = server.start(freePort());
    ASSERT_NE(port, 0);
    struct Case {
        QByteArray target;
        QByteArray body;
        QByteArray type;
    };
    // A folder path ending in a slash gives its index.html, and a query is dropped before the file
    // is looked up. An unknown suffix, or none, still answers 200 but without a Content-Type.
    for (const Case &c : {Case{"/blockly/", "<html>index</html>", "text/html"},
                          Case{"/blockly/index_win_and_ios.html?lang=ar", "<html>page</html>", "text/html"},
                          Case{"/blockly/page.js", "window.x = 1;", "application/javascript"},
                          Case{"/svg/icon.svg", "<svg/>", "image/svg+xml"},
                          Case{"/blockly/notes.xyz", "plain", ""}, Case{"/blockly/README", "no dot", ""}}) {
        SCOPED_TRACE(c.target.toStdString());
        const Reply reply = get(port, c.target);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.hasContentType, !c.type.isEmpty());
        EXPECT_EQ(reply.contentType, c.type);
    }
}

TEST_F(BlockServer, RefusesMissingFilesAndEveryWayOutOfTheFolder)
{
    BlockEditorServer server(assets);
    const quint16 port = server.start(freePort());
    ASSERT_NE(port, 0);
    // Many of these would name an existing file if resolved, so their 404 shows a refusal. The
    // dots come plain, percent-encoded in both cases, and with encoded or plain backslashes.
    // "/blockly/./page.js" and "/blockly//page.js" stay inside the folder but are refused for
    // their spelling, and "/svg/" has no index.
    for (const QByteArray target :
         {"/blockly/missing.js", "/../secret.txt", "/blockly/../../secret.txt", "/blockly/%2e%2e/%2e%2e/secret.txt",
          "/blockly/%2E%2E/%2E%2E/secret.txt", "/blockly/..%2f..%2fsecret.txt", "/blockly/..%5c..%5csecret.txt",
          "/blockly/..\\..\\secret.txt", "/link/secret.txt", "/blockly/./page.js", "/blockly//page.js",
          "/svg/", "/blockly/page.js%00.html"}) {
        SCOPED_TRACE(target.toStdString());
        const Reply reply = get(port, target);
        EXPECT_EQ(reply.status, 404);
        // This would also catch an error page that repeats the requested path.
        EXPECT_FALSE(reply.body.contains("secret"));
    }
    EXPECT_EQ(get(port, "/blockly/page.js", "POST").status, 405);
}

TEST_F(BlockServer, AnswersTheLanguageFileOfAKnownCodeOnly)
{
    BlockEditorServer server(assets);
    const quint16 port = server.start(freePort());
    ASSERT_NE(port, 0);
    const Reply german = get(port, "/i18n/de.json");
    EXPECT_EQ(german.status, 200);
    EXPECT_EQ(german.contentType, "application/json");
    EXPECT_EQ(german.body, R"({"Logic": "Logik"})");
    // A known code whose file is missing, a file of no known code, other names.
    for (const QByteArray target : {"/i18n/fr.json", "/i18n/xx.json", "/i18n/notes.txt", "/i18n/DE.json",
                                    "/I18N/de.json", "/i18n/de", "/i18n/", "/i18n/../i18n/de.json",
                                    "/i18n/de.json%00", "/i18n/sub/de.json"}) {
        SCOPED_TRACE(target.toStdString());
        // "/i18n/../i18n/de.json" would resolve to the German file, yet only the direct,
        // lower-case spelling is answered.
        EXPECT_EQ(get(port, target).status, 404);
    }
    EXPECT_EQ(get(port, "/i18n/de.json", "POST").status, 405);
}

TEST_F(BlockServer, ListensOnTheLoopbackOnlyAndOncePerServer)
{
    BlockEditorServer server(assets);
    const quint16 wanted = freePort();
    const quint16 port = server.start(wanted);
    ASSERT_EQ(port, wanted);
    // A second opening keeps the same listener.
    EXPECT_EQ(server.start(wanted), port);
    EXPECT_EQ(server.servers().size(), 1);
    EXPECT_EQ(server.servers().first()->serverAddress(), QHostAddress(QHostAddress::LocalHost));

    // Tries the machine's other IPv4 addresses as a client would. Where there are none, the loop
    // checks nothing and the address comparison above carries the test.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        SCOPED_TRACE(address.toString().toStdString());
        QTcpSocket socket;
        socket.connectToHost(address, port);
        (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState ||
                                     socket.state() == QAbstractSocket::ConnectedState; }, 10000);
        // Not being connected is enough: a refused attempt is unconnected by now, while one whose
        // packets are dropped may still be connecting when the wait ends.
        EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    }
}

TEST_F(BlockServer, TakesAnotherLoopbackPortWhenItsOwnIsHeld)
{
    // Stays in scope to the end of the test, so the wanted port is held while the server starts
    // and answers.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    BlockEditorServer server(assets);
    const quint16 port = server.start(other.serverPort());
    ASSERT_NE(port, 0);
    EXPECT_NE(port, other.serverPort());
    EXPECT_EQ(get(port, "/blockly/").body, "<html>index</html>");
}

TEST_F(BlockServer, AnswersOnlyRequestsForItsOwnHostAndPort)
{
    BlockEditorServer server(assets);
    const quint16 port = server.start(freePort());
    ASSERT_NE(port, 0);
    const QByteArray own = QByteArray::number(port);
    // The address and the name localhost are both accepted with the right port, the name in any
    // mix of cases.
    for (const QByteArray &host : QByteArrayList{"127.0.0.1:" + own, "localhost:" + own, "LocalHost:" + own}) {
        SCOPED_TRACE(host.toStdString());
        const Reply reply = get(port, "/blockly/page.js", "GET", host);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "window.x = 1;");
    }
    // A page elsewhere that renamed its host to reach the port, another port, no port, no Host.
    for (const QByteArray &host :
         QByteArrayList{"evil.example:" + own, "evil.example", "127.0.0.1", "localhost",
                        "127.0.0.1:" + QByteArray::number(port == 1 ? 2 : port - 1), "127.0.0.2:" + own,
                        "localhost.evil.example:" + own, QByteArray()}) {
        SCOPED_TRACE(host.toStdString());
        const Reply reply = get(port, "/blockly/page.js", "GET", host);
        // The file exists and the same path answered 200 above, so the Host header alone decides
        // this refusal.
        EXPECT_EQ(reply.status, 403);
        EXPECT_FALSE(reply.body.contains("window"));
    }
}

TEST_F(BlockServer, AnswersHeadWithTheHeadersOfGetAndRefusesOtherMethods)
{
    BlockEditorServer server(assets);
    const quint16 port = server.start(freePort());
    ASSERT_NE(port, 0);
    const Reply head = get(port, "/blockly/page.js", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.contentType, "application/javascript");
    // get() stops waiting at the end of the headers for HEAD, but keeps any bytes that came after
    // them, so a body sent along with the headers would show here.
    EXPECT_TRUE(head.body.isEmpty());
    for (const QByteArray method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        SCOPED_TRACE(method.toStdString());
        const Reply reply = get(port, "/blockly/page.js", method);
        EXPECT_EQ(reply.status, 405);
        EXPECT_FALSE(reply.body.contains("window"));
    }
}

TEST_F(BlockServer, ClosesAConnectionThatSendsTooMuchWithoutGrowing)
{
    BlockEditorServer server(assets);
    const quint16 port = server.start(freePort());
    ASSERT_NE(port, 0);
    const QByteArray own = QByteArray::number(port);
    // Endless headers, and a body far larger than the page ever sends.
    const QByteArray starts[] = {"GET /blockly/page.js HTTP/1.1\r\nHost: 127.0.0.1:" + own + "\r\nX-Pad: ",
                                 "POST /blockly/page.js HTTP/1.1\r\nHost: 127.0.0.1:" + own +
                                     "\r\nContent-Length: 300000000\r\n\r\n"};
    // 32 MiB, or 512 chunks of 64 KiB. It is below the declared 300000000 bytes, so the body never
    // completes and the server has to close the connection of its own accord.
    constexpr qint64 kSendAtMost = 32 << 20;
    for (const QByteArray &start : starts) {
        SCOPED_TRACE(start.left(4).toStdString());
        const qint64 before = residentBytes();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000));
        socket.write(start);
        const QByteArray chunk(64 * 1024, 'a');
        qint64 sent = 0;
        // Writes while the server reads, until it closes the connection.
        (void)QTest::qWaitFor([&] {
            if (socket.state() != QAbstractSocket::ConnectedState)
                return true;
            // Client and server share this process, so the unsent data is held to about two chunks
            // (128 KiB); queueing everything at once would count as growth in the memory check.
            // Returning false afterwards lets the event loop move the bytes.
            while (socket.bytesToWrite() < 2 * chunk.size() && sent < kSendAtMost) {
                socket.write(chunk);
                sent += chunk.size();
            }
            return false;
        }, 20000);
        EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
        // Reaching the limit means that the server went on reading to the end instead of closing
        // early.
        EXPECT_LT(sent, kSendAtMost);
        // What the server held for the request, and the client's own buffer.
        EXPECT_LT(residentBytes() - before, 8 << 20);
        // Drops what is still unsent, so nothing of this round runs on into the next measurement.
        socket.abort();
    }
    // The server still answers.
    EXPECT_EQ(get(port, "/blockly/page.js").status, 200);
}
