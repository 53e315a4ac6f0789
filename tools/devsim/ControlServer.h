#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace brenlow::devsim {

// The control channel: a Unix stream socket at a path of the caller's choosing.
// Each line a client writes is one command (see ControlCommands); each is
// answered by one line. Any number of clients, one after the other or at once.
class ControlServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QString(const QString &)>;

    ControlServer(Handler handler, QObject *parent = nullptr);
    // Listens at path, replacing a stale socket file left there.
    bool listen(const QString &path, QString *error);

private:
    void serve(QLocalSocket *client);

    Handler m_handler;
    QLocalServer *m_server;
};

} // namespace brenlow::devsim
