#include "FileAccess.h"

#include <QFile>
#include <QStringDecoder>

namespace brenlow {

QByteArray FilePickerHelper::readAsBytes(const PickedFile &file)
{
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileReadError((file.path + QStringLiteral(": ") + f.errorString()).toStdString());
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw FileReadError((file.path + QStringLiteral(": ") + f.errorString()).toStdString());
    return data;
}

QString FilePickerHelper::readAsString(const PickedFile &file)
{
    const QByteArray data = readAsBytes(file);
    // Stateless: a sequence cut off at the end of the file is an error too,
    // not a character silently dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        throw FileReadError((file.path + QStringLiteral(": not valid UTF-8 text")).toStdString());
    return text;
}

} // namespace brenlow
