#include "Strings.h"

#include "SensorCatalogueLog.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

constexpr qint64 maxFileSize = 16 * 1024 * 1024;

QString textForm(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

} // namespace

std::optional<QHash<QString, QString>> Strings::parse(const QByteArray &json)
{
    const auto list = nlohmann::ordered_json::parse(json.begin(), json.end(), nullptr, false);
    if (list.is_discarded() || !list.is_array())
        return std::nullopt;
    QHash<QString, QString> table;
    for (const auto &element : list) {
        if (!element.is_object() || !element.contains("name")) {
            qCWarning(lcSensorCatalogue) << "string table: an element without a name is skipped";
            continue;
        }
        const auto value = element.find("value");
        table.insert(textForm(element.at("name")), value == element.end() ? QString() : textForm(*value));
    }
    return table;
}

bool Strings::readJsonToDataMap(const QString &assetsDir)
{
    QFile file(QDir(assetsDir).filePath(QStringLiteral("strings.json")));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize) {
        qCWarning(lcSensorCatalogue) << "string table" << file.fileName() << "cannot be read";
        return false;
    }
    const auto table = parse(file.readAll());
    if (!table) {
        qCWarning(lcSensorCatalogue) << "string table" << file.fileName() << "is not a JSON list";
        return false;
    }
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
