#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brenlow {

// The log of the serial numbers given out, SerialSnLog.json under
// Corbanel/Brenlow/SerialSnLog in the documents folder. A missing log is
// created with the starting number 2023070000, so "Load last" offers
// 2023070001 first.
class SerialSnLog {
public:
    // The settings key of the password written into a new log.
    static constexpr const char *kPasswordKey = "serialNumber/logPassword";
    static constexpr const char *kDefaultPassword = "8406";

    // documents: the documents folder of the application's locations.
    explicit SerialSnLog(QString documents) : m_documents(std::move(documents)) {}

    // The text of a new log: four lines, no line break after the last.
    static QString initialText(const QString &password);

    // Creates the folders and a missing log; the log's path, or none (error()
    // tells why).
    std::optional<QString> getFileDataPath();
    // The log's text (the log created when missing).
    std::optional<QString> readFileData();
    // The last logged number; none for an empty list or a log that cannot be
    // read or decoded.
    std::optional<qint64> getLastDataFromFile();
    // Appends the number and rewrites the log in place (atomically). False
    // when the log cannot be read, decoded or written; it then keeps its
    // content.
    bool writeSNNumberToFile(qint64 number);

    // The last failure, one line; "" after a success.
    const QString &error() const { return m_error; }

private:
    struct Content {
        QString password;
        QList<qint64> data;
    };
    std::optional<Content> read();
    bool fail(const QString &message);

    QString m_documents;
    QString m_error;
};

} // namespace brenlow
