#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brenlow::SafeFile {

namespace {

template<typename T>
T failed(QString *error, const QString &why, T result)
{
    if (error)
        *error = why;
    return result;
}

} // namespace

std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failed(error, path + QStringLiteral(": no such file"), std::optional<QByteArray>());
    // Opening a FIFO for reading waits for a writer; a device may never end.
    if (!info.isFile())
        return failed(error, path + QStringLiteral(": not a regular file"), std::optional<QByteArray>());
    if (info.size() > maxBytes)
        return failed(error, path + QStringLiteral(": larger than %1 bytes").arg(maxBytes), std::optional<QByteArray>());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(error, path + QStringLiteral(": ") + file.errorString(), std::optional<QByteArray>());
    // One byte more than the size looked at tells a file that grew meanwhile
    // (or one whose size says nothing, as in /proc): never read past what was
    // checked against the limit.
    const qint64 expected = info.size();
    QByteArray bytes = file.read(expected + 1);
    if (file.error() != QFileDevice::NoError)
        return failed(error, path + QStringLiteral(": ") + file.errorString(), std::optional<QByteArray>());
    if (bytes.size() > expected)
        return failed(error, path + QStringLiteral(": the file changed while it was read"), std::optional<QByteArray>());
    return bytes;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(error, file.errorString(), false);
    // The device buffers small writes: a write that does not fit on the disk
    // fails only when the buffer is flushed. commit() flushes too, but (Qt 6.4)
    // replaces the old file even when that flush failed, so the flush comes
    // first and any error cancels the save.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(error, why, false);
    }
    if (!file.commit() || file.error() != QFileDevice::NoError)
        return failed(error, file.errorString(), false);
    return true;
}

} // namespace brenlow::SafeFile
