#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace brenlow {

// A file the user picked in a file dialog.
struct PickedFile {
    QString path;
};

// A picked file that cannot be read: gone, not a regular file, larger than the
// caller's limit, unreadable, or (as text) not UTF-8.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FilePickerHelper {
public:
    // Throw FileReadError. maxBytes: one of SafeFile's limits.
    static QByteArray readAsBytes(const PickedFile &file, qint64 maxBytes);
    static QString readAsString(const PickedFile &file, qint64 maxBytes);
};

// The file dialogs. Extensions without point ("pdf", "json"); none when cancelled.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual std::optional<PickedFile> pickFile(const QString &title, const QString &folder,
                                               const QStringList &extensions) = 0;
    virtual std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &fileName,
                                            const QStringList &extensions) = 0;
};

// Hands files to the desktop: open one with its program, or show it in the file manager.
class OpenWithSystem {
public:
    virtual ~OpenWithSystem() = default;
    virtual bool openFile(const QString &path) = 0;
    virtual bool showInFileManager(const QString &path) = 0;
};

} // namespace brenlow
