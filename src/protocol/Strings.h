#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace brenlow {

// The string table of the sensor catalogue: key → text, from the asset
// "strings.json" (a JSON list of {"name": key, "value": text}). Loaded once,
// synchronously, at start, before any device reply is parsed.
class Strings {
public:
    // Reads "<assetsDir>/strings.json" into the table. False, with the table
    // left as it was, when the file cannot be read or is not a JSON list.
    static bool readJsonToDataMap(const QString &assetsDir);

    // The entries of a string-table text, a later element replacing an earlier
    // one with the same key. A key that is not a text is taken in its JSON text
    // form ("5"), and so is a value; an element that is not an object with a
    // "name" is skipped. None when the text is not a JSON list.
    static std::optional<QHash<QString, QString>> parse(const QByteArray &json);

    // The text under the key; "" (with a warning) for a key the table lacks: a
    // fault of the start-up or of the asset, for which there is no other text.
    static QString text(const QString &key);
    // Sets one entry (the time-unit labels follow the language).
    static void setText(const QString &key, const QString &text) { s_data.insert(key, text); }
    static bool contains(const QString &key) { return s_data.contains(key); }
    static bool isEmpty() { return s_data.isEmpty(); }

private:
    static inline QHash<QString, QString> s_data;
};

} // namespace brenlow
