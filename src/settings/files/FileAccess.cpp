#include "FileAccess.h"

#include "core/SafeFile.h"

#include <QStringDecoder>

namespace brenlow {

QByteArray FilePickerHelper::readAsBytes(const PickedFile &file, qint64 maxBytes)
{
    QString error;
    auto data = SafeFile::read(file.path, maxBytes, &error);
    if (!data)
        throw FileReadError(error.toStdString());
    return std::move(*data);
}

QString FilePickerHelper::readAsString(const PickedFile &file, qint64 maxBytes)
{
    const QByteArray data = readAsBytes(file, maxBytes);
    // Stateless: a sequence cut off at the end of the file is an error too,
    // not a character silently dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        throw FileReadError((file.path + QStringLiteral(": not valid UTF-8 text")).toStdString());
    return text;
}

} // namespace brenlow
