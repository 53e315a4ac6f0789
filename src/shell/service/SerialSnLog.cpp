/*
 * Keeps the log as one small JSON object, a password text and a list of integers, and rewrites it
 * whole for each number added. The last-number lookup and the append both start from read(), which
 * gets the text through readFileData() and getFileDataPath(), so the folders and a first log come
 * into being on the way. A step that fails leaves its message in m_error and hands back an empty
 * result or false. getFileDataPath() clears m_error first, so error() speaks of the latest pass.
 */
#include "SerialSnLog.h"

#include "coding/CodingController.h"
#include "core/Json.h"
#include "core/JsonRead.h"
#include "core/SafeFile.h"
#include "settings/Translations.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace brenlow {

QString SerialSnLog::initialText(const QString &password)
{
    return QStringLiteral("{\n  \"password\" : ") + Json::quoted(password) +
           QStringLiteral(",\n  \"data\" : [2023070000]\n}");
}

// The result is false whatever the message, so a bool method can record the failure and leave in
// one statement.
bool SerialSnLog::fail(const QString &message)
{
    m_error = message;
    return false;
}

std::optional<QString> SerialSnLog::getFileDataPath()
{
    m_error.clear();
    if (m_documents.isEmpty() || QDir::isRelativePath(m_documents)) {
        fail(translate(QStringLiteral("The_serial-number_log_has_no_documents_folder.")));
        return std::nullopt;
    }
    QString folder = m_documents;
    for (const char *name : {"Corbanel", "Brenlow", "SerialSnLog"}) {
        try {
            folder = CodingController::createFolderInAppDocDir(folder, QString::fromLatin1(name));
        } catch (const std::runtime_error &) {
            // The throw came before the assignment, so folder still names the parent: a failure at
            // "Brenlow" reports the path ending in Corbanel/Brenlow.
            fail(translate(QStringLiteral("The_serial-number_log's_folder_cannot_be_created:_%1"))
                     .arg(QDir(folder).filePath(QString::fromLatin1(name))));
            return std::nullopt;
        }
    }
    const QString path = QDir(folder).filePath(QStringLiteral("SerialSnLog.json"));
    // An existing log is left as it stands. The password setting therefore counts only when the
    // log is first made; later rewrites carry over the password found in the file.
    if (!QFileInfo::exists(path)) {
        const QString password =
            QSettings().value(QString::fromLatin1(kPasswordKey), QString::fromLatin1(kDefaultPassword)).toString();
        if (!SafeFile::write(path, initialText(password).toUtf8())) {
            fail(translate(QStringLiteral("The_serial-number_log_cannot_be_created:_%1")).arg(path));
            return std::nullopt;
        }
    }
    return path;
}

std::optional<QString> SerialSnLog::readFileData()
{
    const auto path = getFileDataPath();
    if (!path)
        return std::nullopt;
    const auto bytes = SafeFile::read(*path, SafeFile::kProjectFileBytes);
    if (!bytes) {
        fail(translate(QStringLiteral("The_serial-number_log_cannot_be_read:_%1")).arg(*path));
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

std::optional<SerialSnLog::Content> SerialSnLog::read()
{
    const auto text = readFileData();
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    const auto json = JsonRead::parse(utf8);
    const auto bad = [this] {
        fail(translate(QStringLiteral("The_serial-number_log_is_damaged.")));
        return std::nullopt;
    };
    if (json.is_discarded() || !json.is_object())
        return bad();
    const auto password = json.find("password");
    const auto data = json.find("data");
    if (password == json.end() || !password->is_string() || data == json.end() || !data->is_array())
        return bad();
    Content content;
    content.password = QString::fromStdString(password->get<std::string>());
    for (const auto &value : *data) {
        // One entry that is not an integer rejects the whole log. Skipping it would lose it for
        // good at the next append, which rewrites the file from this list.
        if (!value.is_number_integer())
            return bad();
        content.data.append(value.get<qint64>());
    }
    return content;
}

std::optional<qint64> SerialSnLog::getLastDataFromFile()
{
    const auto content = read();
    // An empty list also gives none but leaves error() empty, which tells it apart from a failed
    // read.
    if (!content || content->data.isEmpty())
        return std::nullopt;
    return content->data.last();
}

bool SerialSnLog::writeSNNumberToFile(qint64 number)
{
    auto content = read();
    if (!content)
        return false;
    content->data.append(number);
    QStringList numbers;
    for (qint64 n : content->data)
        numbers.append(QString::number(n));
    // A prepared list: the writer copies it as it stands, one number a line.
    const QString list = QStringLiteral("[\n") + numbers.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n");
    const auto text = Helpers::MapToJson(JsonObject{{"password", content->password}, {"data", RawJson{list}}});
    const auto path = getFileDataPath();
    // getFileDataPath() has just cleared m_error, so text here means the path failed and is kept;
    // an empty one means the JSON text could not be built.
    if (!text || !path)
        return fail(m_error.isEmpty() ? translate(QStringLiteral("The_serial-number_log_cannot_be_written."))
                                      : m_error);
    if (!SafeFile::write(*path, text->toUtf8()))
        return fail(translate(QStringLiteral("The_serial-number_log_cannot_be_written:_%1")).arg(*path));
    return true;
}

} // namespace brenlow
