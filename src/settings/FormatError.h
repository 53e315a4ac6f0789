#pragma once

#include <QString>

#include <stdexcept>

namespace brenlow {

// Thrown by the readers of stored maps (experiment, control and settings files)
// when a value has the wrong kind or a required key is missing. The file reader
// that started the read catches it and opens nothing.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace brenlow
