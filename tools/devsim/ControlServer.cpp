/*
 * Accepts local socket clients and passes each line they send to the handler, writing its answer
 * back as one line. Clients share the handler and are served on the event loop, so a slow command
 * holds up the others. A partial line stays in the socket's buffer until its end arrives.
 */
#include "ControlServer.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace brenlow::devsim {

namespace {
constexpr qsizetype kMaxLine = 4096;
} // namespace

ControlServer::ControlServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] { serve(client); });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // Bytes may have arrived before readyRead was connected, and no signal would announce
            // them again.
            serve(client);
        }
    });
}

bool ControlServer::listen(const QString &path, QString *error)
{
    QLocalServer::removeServer(path);
    // The access option takes effect only when set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(path))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void ControlServer::serve(QLocalSocket *client)
{
    while (client->canReadLine()) {
        const QString line = QString::fromUtf8(client->readLine(kMaxLine)).trimmed();
        client->write((m_handler(line) + QLatin1Char('\n')).toUtf8());
    }
    if (client->bytesAvailable() > kMaxLine) { // a line without end: not a client of ours
        client->abort();
        return;
    }
    client->flush();
}

} // namespace brenlow::devsim
