/*
 * Opens a raw pseudo-terminal and moves bytes between its master side and the Qt event loop. After
 * open() succeeds, the read notifier drives readReady(), which emits received(), while write()
 * queues bytes and flush() sends what the terminal takes. The write notifier calls flush() again
 * for the rest. A failed open() and the destructor both clean up through close().
 */
#include "PtyLink.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace brenlow::devsim {

Q_LOGGING_CATEGORY(lcPty, "brenlow.devsim.pty")

namespace {
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

PtyLink::PtyLink(QObject *parent) : QObject(parent) {}

PtyLink::~PtyLink()
{
    close();
}

bool PtyLink::open(QString *error)
{
    auto fail = [&](const char *what) {
        // The message is made before close(), whose own system calls could change errno.
        if (error)
            *error = systemError(what);
        close();
        return false;
    };
    // Non-blocking mode lets readReady() and flush() loop until EAGAIN instead of stalling the
    // event loop; O_NOCTTY keeps the terminal from becoming the process's controlling one.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0)
        return fail("posix_openpt");
    if (::grantpt(m_master) != 0)
        return fail("grantpt");
    if (::unlockpt(m_master) != 0)
        return fail("unlockpt");
    char name[256];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname");
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail("open the slave");
    termios raw{};
    if (::tcgetattr(m_slave, &raw) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B115200);
    ::cfsetospeed(&raw, B115200);
    if (::tcsetattr(m_slave, TCSANOW, &raw) != 0)
        return fail("tcsetattr");

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, [this] { readReady(); });
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // A writable descriptor would fire this again and again, so it is on only while bytes are
    // pending.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] { flush(); });
    return true;
}

void PtyLink::readReady()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            emit received(QByteArray(buffer, qsizetype(n)));
            if (m_master < 0) // a handler unplugged the link
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // EAGAIN: all read
    }
}

void PtyLink::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return; // unplugged: the bytes go nowhere
    // A write is taken whole or dropped whole: with 1,048,000 bytes waiting, 1,000 more would pass
    // the limit of 1,048,576, so none of them is queued.
    if (m_pending.size() + bytes.size() > kMaxPending) {
        qCWarning(lcPty) << "host is not reading; dropped" << bytes.size() << "bytes";
        return;
    }
    m_pending += bytes;
    flush();
}

void PtyLink::flush()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN leaves the bytes pending for the write notifier; an error other than that or
        // EINTR discards them.
        if (n < 0 && errno != EAGAIN) {
            qCWarning(lcPty).noquote() << systemError("write");
            m_pending.clear();
        }
        break;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

void PtyLink::close()
{
    // close() may run inside a notifier's own signal: the notifiers are only
    // switched off here and deleted once control is back in the event loop.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    // Null pointers and descriptors of -1 leave a second close() nothing to release, as when the
    // destructor follows an explicit call.
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    m_pending.clear();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
}

} // namespace brenlow::devsim
