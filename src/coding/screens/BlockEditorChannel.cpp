/*
 * Turns channel messages into single lines of compact JSON and back, and carries script results
 * inside them as Base64 text of a serialized QVariant. The reader appends raw bytes to a buffer
 * and calls take(), which leaves an unfinished line for the next read.
 */
#include "BlockEditorChannel.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonDocument>

namespace brenlow::blockchannel {

QByteArray frame(const QJsonObject &message)
{
    // Compact JSON escapes line breaks inside strings: a message is one line.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QList<QJsonObject> take(QByteArray &buffer)
{
    QList<QJsonObject> messages;
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        const QJsonDocument document = QJsonDocument::fromJson(buffer.mid(start, end - start));
        if (document.isObject())
            messages.append(document.object());
        start = end + 1;
    }
    // With `{}\n{"a` in the buffer, start is 3 here: one message comes out and `{"a` stays.
    buffer.remove(0, start);
    return messages;
}

QString encodeValue(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QString::fromLatin1(bytes.toBase64());
}

QVariant decodeValue(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(bytes);
    QVariant value;
    stream >> value;
    // Text that ends too early gives an invalid QVariant.
    return stream.status() == QDataStream::Ok ? value : QVariant();
}

} // namespace brenlow::blockchannel
