/*
 * Loads the text asset into one static table and answers lookups from it. readJsonToDataMap passes
 * the file's bytes to parse, which fills a table of its own; only a successful result is merged
 * into s_data. Until then, text finds only what setText has stored.
 */
#include "Strings.h"

#include "SensorCatalogueLog.h"

#include "core/JsonRead.h"
#include "core/SafeFile.h"

#include <QDir>

namespace brenlow {

namespace {

// Strings are taken directly because dump would keep their JSON quotes and escapes.
QString textForm(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

} // namespace

std::optional<QHash<QString, QString>> Strings::parse(const QByteArray &json)
{
    const auto list = JsonRead::parse(json);
    if (list.is_discarded() || !list.is_array())
        return std::nullopt;
    QHash<QString, QString> table;
    for (const auto &element : list) {
        if (!element.is_object() || !element.contains("name")) {
            qCWarning(lcSensorCatalogue) << "string table: an element without a name is skipped";
            continue;
        }
        const auto value = element.find("value");
        // A missing value stores an empty text, so the key exists and text returns it without a
        // warning; an explicit null becomes "null".
        table.insert(textForm(element.at("name")), value == element.end() ? QString() : textForm(*value));
    }
    return table;
}

bool Strings::readJsonToDataMap(const QString &assetsDir)
{
    const QString path = QDir(assetsDir).filePath(QStringLiteral("strings.json"));
    QString error;
    const auto bytes = SafeFile::read(path, SafeFile::kProjectFileBytes, &error);
    if (!bytes) {
        qCWarning(lcSensorCatalogue) << "string table cannot be read:" << error;
        return false;
    }
    const auto table = parse(*bytes);
    if (!table) {
        qCWarning(lcSensorCatalogue) << "string table" << path << "is not a JSON list";
        return false;
    }
    // Merges instead of replacing: keys absent from the asset keep their earlier text, while
    // shared keys are overwritten.
    for (auto it = table->constBegin(); it != table->constEnd(); ++it)
        s_data.insert(it.key(), it.value());
    return true;
}

QString Strings::text(const QString &key)
{
    const auto it = s_data.constFind(key);
    if (it == s_data.constEnd()) {
        qCWarning(lcSensorCatalogue) << "string table has no text under" << key;
        return QString();
    }
    return *it;
}

} // namespace brenlow
