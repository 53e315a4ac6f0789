#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brenlow::SafeFile {

// Size limits of the files the application reads, each far above any file of
// its kind that the application writes.
// Settings, control, composer and coding files and the serial-number log.
inline constexpr qint64 kProjectFileBytes = qint64(8) << 20;
// Art project files and imported GIF pictures.
inline constexpr qint64 kPictureFileBytes = qint64(64) << 20;
// Experiment files (a long recording of many sensors).
inline constexpr qint64 kExperimentFileBytes = qint64(1) << 30;

// Reads a whole file of at most maxBytes. A path that is not a regular file (a
// folder, a FIFO, a device) is refused before it is opened, so a pipe never
// blocks the caller; a larger file is refused before it is read. None, with the
// reason in *error, when refused or unreadable.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *error = nullptr);

// Replaces the file at path with bytes, atomically: true only when every byte
// was written and flushed and the new file took the old one's place without an
// error. Otherwise the old file stays as it was (or no file appears), and
// *error says why.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace brenlow::SafeFile
