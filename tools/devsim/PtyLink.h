#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace brenlow::devsim {

// The device end of the serial line: the master side of a pseudo-terminal whose
// slave the host opens as its serial port. The link keeps a slave descriptor of
// its own, so the host may open and close the port any number of times without
// the line hanging up; the slave is in raw mode, so nothing is echoed or
// translated. close() is the unplugged cable: both ends go, for good.
class PtyLink final : public QObject {
    Q_OBJECT
public:
    // Bytes written while the host does not read wait here up to this size;
    // beyond it new bytes are dropped, as a full device buffer would.
    static constexpr qsizetype kMaxPending = 1 << 20;

    explicit PtyLink(QObject *parent = nullptr);
    ~PtyLink() override;

    bool open(QString *error);
    bool isOpen() const { return m_master >= 0; }
    // The host's side, as /dev/pts/N.
    QString slavePath() const { return m_slavePath; }

    void write(const QByteArray &bytes);
    void close();

signals:
    void received(const QByteArray &bytes);

private:
    void readReady();
    void flush();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_pending;
};

} // namespace brenlow::devsim
