/*
 * Keeps the rule's if rows and then rows in memory and turns them into the JSON of a control file
 * and back. Picking a sensor or output for a row takes it from a free list and returns the
 * replaced one, so rows and free lists have to change together. Outputs and conditions are held as
 * translated names and become number ids only in the file, so lookups by name translate each key
 * before comparing. Loading runs stageFile, convertBounds and commitFile in that order, which
 * refuses a malformed half before any row is touched.
 */
#include "ControlController.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "protocol/SensorTables.h"
#include "settings/FormatError.h"
#include "settings/JsonFields.h"
#include "settings/Translations.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

#include <nlohmann/json.hpp>

Q_LOGGING_CATEGORY(lcControl, "brenlow.control")

namespace brenlow {

namespace {

using OJson = nlohmann::ordered_json;

// Condition keys by file id; several ids read as "Off" and "Toggle", and the
// first id of a key is the one written.
const QList<std::pair<const char *, const char *>> &conditionIds()
{
    // A file's "17" reads as "Off" and is written back as "1"; "16" reads as "Toggle" and returns
    // as "13". The order of entries therefore decides which id a saved file gets.
    static const QList<std::pair<const char *, const char *>> table = {
        {"1", "Off"},           {"2", "Color"},        {"3", "Animation"},    {"4", "Animation_speed"},
        {"5", "Animation_frame"}, {"6", "Off"},        {"7", "Sound"},        {"8", "Note"},
        {"9", "Sound_sweep"},   {"10", "Volume_sweep"}, {"11", "Off"},        {"12", "On"},
        {"13", "Toggle"},       {"14", "Open"},        {"15", "Close"},       {"16", "Toggle"},
        {"17", "Off"},          {"18", "Angle"},       {"19", "Speed"},       {"20", "Angle_sweep"},
        {"21", "Speed_sweep"}};
    return table;
}

QStringList translated(std::initializer_list<const char *> keys)
{
    QStringList list;
    for (const char *key : keys)
        list.append(translate(QString::fromLatin1(key)));
    return list;
}

// The ids of ifSensorIds() without 30.
const QList<qint64> kDefaultFreeSensors = {51, 21, 54, 84, 82, 83};

using JsonFields::member;
using JsonFields::textOrNull;

} // namespace

// ---- records ----------------------------------------------------------------

JsonObject IfObject::toJson() const
{
    // orAndStr goes out as the translated word itself, while a then row's output and condition go
    // out as ids. That is why commitFile passes loaded rows through connectorsInForce.
    return JsonObject{{"id", id},           {"chosenSensor", chosenSensor}, {"chosenCondition", chosenCondition},
                      {"orAndStr", orAndStr}, {"valueA", valueA},           {"valueB", valueB}};
}

IfObject IfObject::fromJson(const OJson &map)
{
    IfObject row;
    row.id = JsonFields::integer(map, "id");
    row.chosenSensor = JsonFields::integerOrNull(map, "chosenSensor");
    row.chosenCondition = textOrNull(map, "chosenCondition");
    row.orAndStr = textOrNull(map, "orAndStr");
    row.valueA = textOrNull(map, "valueA");
    row.valueB = textOrNull(map, "valueB");
    return row;
}

JsonObject ThenObject::toJson() const
{
    // With no output or condition chosen, and no key matching, the id written is the lookup's
    // "Error" text. Reading turns that back into none, because it equals no known id.
    return JsonObject{{"id", id},
                      {"chosenOutput", ControlController::getIdOfChosenOutput(chosenOutput.value_or(QString()))},
                      {"chosenCondition", ControlController::getIdOfChosenCondition(chosenCondition.value_or(QString()))},
                      {"isFirstItem", isFirstItem},
                      {"value1", value1},
                      {"value2", value2},
                      {"value3", value3}};
}

ThenObject ThenObject::fromJson(const OJson &map)
{
    ThenObject row;
    row.id = JsonFields::integer(map, "id");
    row.chosenOutput = ControlController::getChosenOutputFromId(JsonFields::text(map, "chosenOutput"));
    row.chosenCondition = ControlController::getChosenConditionFromId(JsonFields::text(map, "chosenCondition"));
    const OJson &first = member(map, "isFirstItem");
    // Checked first so that a wrong type ends as a FormatError, which stageFile catches;
    // get<bool>() on another type would throw the JSON library's own exception.
    if (!first.is_boolean())
        throw FormatError(QStringLiteral("\"isFirstItem\" is not a boolean"));
    row.isFirstItem = first.get<bool>();
    row.value1 = textOrNull(map, "value1");
    row.value2 = textOrNull(map, "value2");
    row.value3 = textOrNull(map, "value3");
    return row;
}

// ---- controller -------------------------------------------------------------

ControlController::ControlController(QObject *parent) : QObject(parent)
{
    IfObject firstIf;
    firstIf.id = newId();
    m_ifItems.append(firstIf);
    ThenObject firstThen;
    firstThen.id = newId();
    m_thenItems.append(firstThen);
}

ControlController &ControlController::to() { return Registry::get<ControlController>(); }

const QList<qint64> &ControlController::ifSensorIds()
{
    static const QList<qint64> ids = {51, 30, 21, 54, 84, 82, 83};
    return ids;
}

const QStringList &ControlController::outputKeys()
{
    // In the order of their file ids "1" to "8".
    static const QStringList keys = {QStringLiteral("Display"),       QStringLiteral("Sound"),
                                     QStringLiteral("Voltage_right"), QStringLiteral("Voltage_left"),
                                     QStringLiteral("Contact_right"), QStringLiteral("Contact_left"),
                                     QStringLiteral("Servo_right"),   QStringLiteral("Servo_left")};
    return keys;
}

// Row ids are creation times in milliseconds; two rows made within the same
// millisecond still get distinct ids, since edits and removals find rows by id.
qint64 ControlController::newId()
{
    // The constructor already needs ids, so a Scheduler that is not registered is tolerated and
    // the system clock is used.
    auto *scheduler = Registry::find<Scheduler>();
    const qint64 now = scheduler ? scheduler->currentDateTimeUtc().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    // Two rows made at 1000 get 1000 and 1001. If the clock is set back, the last id plus one wins
    // and ids keep rising.
    m_lastId = std::max(now, m_lastId + 1);
    return m_lastId;
}

void ControlController::setIfItems(const QList<IfObject> &items)
{
    // Setting equal rows is silent, so a listener that writes the same rows back starts no new
    // round. Rows changed in place through ifItemsRef() need refreshIfItems(), as the list would
    // compare equal to itself.
    if (m_ifItems == items)
        return;
    m_ifItems = items;
    emit ifItemsChanged();
}

void ControlController::addIfItem()
{
    // The connector is preset because the new row joins the one before it. No row limit is applied
    // here; ControlFields::pageButtons derives the add button's state from the row count.
    IfObject row;
    row.id = newId();
    row.orAndStr = translate(QStringLiteral("Or"));
    m_ifItems.append(row);
    emit ifItemsChanged();
}

void ControlController::addThenItem()
{
    ThenObject row;
    row.id = newId();
    row.isFirstItem = true;
    m_thenItems.append(row);
    emit thenItemsChanged();
}

void ControlController::editIfItem(const IfObject &item, bool isChosenSensor)
{
    // An id no longer in the list is ignored, so a late edit of a removed row neither revives it
    // nor moves a sensor.
    const auto it = std::find_if(m_ifItems.begin(), m_ifItems.end(), [&](const IfObject &r) { return r.id == item.id; });
    if (it == m_ifItems.end())
        return;
    // The exchange needs the old sensor, so it comes before the stored row is overwritten. Going
    // from 21 to 54 removes 54 from the free list and appends 21; clearing the sensor just appends
    // 21.
    if (isChosenSensor && it->chosenSensor != item.chosenSensor) {
        if (item.chosenSensor)
            m_allowedChosenSensorList.removeAll(*item.chosenSensor);
        if (it->chosenSensor)
            m_allowedChosenSensorList.append(*it->chosenSensor);
        emit allowedListsChanged();
    }
    *it = item;
    emit ifItemsChanged();
}

void ControlController::editThenItem(const ThenObject &item, bool isChosenOutput)
{
    const auto it =
        std::find_if(m_thenItems.begin(), m_thenItems.end(), [&](const ThenObject &r) { return r.id == item.id; });
    if (it == m_thenItems.end())
        return;
    ThenObject row = item;
    if (isChosenOutput && row.chosenOutput != it->chosenOutput) {
        if (row.chosenOutput)
            m_allowedOutputChosenList.removeAll(*row.chosenOutput);
        if (it->chosenOutput)
            m_allowedOutputChosenList.append(*it->chosenOutput);
        emit allowedListsChanged();
    }
    // Replacing an output clears the condition, but a first choice keeps the condition that came
    // with the edit. This step precedes the comparison of conditions so that a condition cleared
    // here also clears the values.
    if (it->chosenOutput && it->chosenOutput != row.chosenOutput)
        row.chosenCondition.reset();
    if (it->chosenCondition != row.chosenCondition) {
        row.value1.reset();
        row.value2.reset();
        row.value3.reset();
    }
    // The device plays tones in steps of 200 Hz: a tone snaps to the nearest
    // step, a remainder of exactly 100 going down.
    if (it->chosenCondition == translate(QStringLiteral("Sound")) && row.value1) {
        // Reached only when the condition stays Sound, as a changed one has already lost its
        // values. Text that is no number is kept as typed.
        bool ok = false;
        const double v = row.value1->toDouble(&ok);
        if (ok && std::isfinite(v) && std::fabs(v) < 1e15) {
            qint64 tone = qint64(v);
            // 1299 leaves 99 and becomes 1200, 1300 leaves 100 and becomes 1200, 1301 leaves 101
            // and becomes 1400. A fraction is cut off before this, so 1300.9 counts as 1300.
            const qint64 r = tone % 200;
            if (r != 0)
                tone = tone - r + (r > 100 ? 200 : 0);
            row.value1 = QString::number(tone);
        }
    }
    *it = row;
    emit thenItemsChanged();
}

// The sensor is not looked up in the row: the caller must pass the one the row held, or none, to
// keep the free list true to the rows.
void ControlController::removeIfItem(qint64 id, std::optional<qint64> sensor)
{
    m_ifItems.removeIf([id](const IfObject &r) { return r.id == id; });
    // When the first row goes, the second moves up and has no row before it to be joined to.
    if (!m_ifItems.isEmpty())
        m_ifItems.first().orAndStr.reset();
    if (sensor) {
        m_allowedChosenSensorList.append(*sensor);
        emit allowedListsChanged();
    }
    emit ifItemsChanged();
}

void ControlController::removeThenItem(qint64 id, const std::optional<QString> &output)
{
    m_thenItems.removeIf([id](const ThenObject &r) { return r.id == id; });
    if (output) {
        m_allowedOutputChosenList.append(*output);
        emit allowedListsChanged();
    }
    emit thenItemsChanged();
}

void ControlController::resetIfItems()
{
    // A fresh id means that an edit still carrying a dropped row's id finds nothing to change.
    IfObject row;
    row.id = newId();
    m_ifItems = {row};
    m_allowedChosenSensorList = kDefaultFreeSensors;
    emit ifItemsChanged();
    emit allowedListsChanged();
    emit changed();
}

void ControlController::resetThenItems()
{
    ThenObject row;
    row.id = newId();
    m_thenItems = {row};
    // The same eight names as in initAllowedOutputChosenList(), in another order. The whole list
    // is refilled because the dropped rows do not give their outputs back one by one.
    m_allowedOutputChosenList = translated(
        {"Voltage_right", "Voltage_left", "Contact_right", "Contact_left", "Servo_right", "Servo_left", "Display", "Sound"});
    emit thenItemsChanged();
    emit allowedListsChanged();
    emit changed();
}

QCoro::Task<> ControlController::resetData()
{
    // Only the rows go; free lists and times keep their values. The signals are sent before the
    // wait, so the empty lists are announced before the caller continues.
    m_ifItems.clear();
    m_thenItems.clear();
    emit ifItemsChanged();
    emit thenItemsChanged();
    co_await Registry::get<Scheduler>().delay(10);
}

void ControlController::initAllowedChosenSensorList()
{
    m_allowedChosenSensorList = kDefaultFreeSensors;
    emit allowedListsChanged();
}

void ControlController::initAllowedOutputChosenList()
{
    m_allowedOutputChosenList = translated(
        {"Contact_left", "Contact_right", "Display", "Servo_left", "Servo_right", "Sound", "Voltage_left", "Voltage_right"});
    emit allowedListsChanged();
}

void ControlController::initOutputDisplayList()
{
    // The offer is narrower than the id table: "Color" and "Animation" can come from a file
    // without being offered here.
    m_outputDisplayList = translated({"Animation_speed", "Animation_frame"});
    emit changed();
}

void ControlController::initOutputSoundList()
{
    m_outputSoundList = translated({"Note", "Sound_sweep"});
    emit changed();
}

void ControlController::initOutput5VOutputsList()
{
    m_output5VOutputsList = translated({"Off", "On"});
    emit changed();
}

void ControlController::initOutputContactList()
{
    m_outputContactList = translated({"Open", "Close"});
    emit changed();
}

void ControlController::initOutputServoList()
{
    m_outputServoList = translated({"Angle", "Speed", "Angle_sweep", "Speed_sweep"});
    emit changed();
}

QStringList ControlController::conditionsForOutput(const QString &output) const
{
    // Rows hold translated names, so each key is translated before comparing. A list whose init
    // method has not run yet is given as empty.
    auto is = [&](const char *key) { return output == translate(QString::fromLatin1(key)); };
    const std::optional<QStringList> *list = &m_outputDisplayList;
    if (is("Sound"))
        list = &m_outputSoundList;
    else if (is("Voltage_right") || is("Voltage_left"))
        list = &m_output5VOutputsList;
    else if (is("Contact_right") || is("Contact_left"))
        list = &m_outputContactList;
    else if (is("Servo_right") || is("Servo_left"))
        list = &m_outputServoList;
    return list->value_or(QStringList());
}

QString ControlController::getIdOfChosenOutput(const QString &output)
{
    // The id is the position plus one: "Voltage_right" is third and gives "3". Reordering
    // outputKeys() would change what the ids in saved files mean.
    const QStringList &keys = outputKeys();
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (translate(keys[i]) == output)
            return QString::number(i + 1);
    return QStringLiteral("Error: output not exist");
}

std::optional<QString> ControlController::getChosenOutputFromId(const QString &id)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    // Converting back and comparing lets only the plain form through: "3" gives "Voltage_right",
    // while "03" and "+3" also parse as 3 but are refused.
    if (!ok || n < 1 || n > outputKeys().size() || QString::number(n) != id)
        return std::nullopt;
    return translate(outputKeys()[n - 1]);
}

QString ControlController::getIdOfChosenCondition(const QString &condition)
{
    for (const auto &[id, key] : conditionIds())
        if (translate(QString::fromLatin1(key)) == condition)
            return QString::fromLatin1(id);
    return QStringLiteral("Error: output condition not exist");
}

std::optional<QString> ControlController::getChosenConditionFromId(const QString &id)
{
    for (const auto &[fileId, key] : conditionIds())
        if (id == QLatin1String(fileId))
            return translate(QString::fromLatin1(key));
    return std::nullopt;
}

// ---- control files ----------------------------------------------------------

std::optional<JsonObject> ControlController::getDataToFile() const
{
    QStringList sensors;
    for (qint64 id : m_allowedChosenSensorList)
        sensors.append(QString::number(id));
    QStringList outputs;
    for (const QString &output : m_allowedOutputChosenList)
        outputs.append(Json::quoted(getIdOfChosenOutput(output)));
    QStringList ifRows;
    for (const auto &row : m_ifItems) {
        const auto text = Json::encode(row.toJson());
        if (!text)
            return std::nullopt;
        ifRows.append(*text);
    }
    QStringList thenRows;
    for (const auto &row : m_thenItems) {
        const auto text = Json::encode(row.toJson());
        if (!text)
            return std::nullopt;
        thenRows.append(*text);
    }
    // The items are JSON text already, so they are joined as raw text; encoding them again would
    // make each a quoted string. An empty list gives "[]".
    auto array = [](const QStringList &items) { return RawJson{QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']')}; };
    return JsonObject{{"allowedChosenSensorList", array(sensors)},
                      {"allowedOutputChosenList", array(outputs)},
                      {"ifItems", array(ifRows)},
                      {"thenItems", array(thenRows)},
                      {"startH", m_startH},
                      {"startM", m_startM},
                      {"stopH", m_stopH},
                      {"stopM", m_stopM}};
}

std::optional<ControlController::StagedRule> ControlController::stageFile(const OJson &map, QString *error)
{
    StagedRule rule;
    try {
        if (!map.is_object())
            throw FormatError(QStringLiteral("the control half is not an object"));
        const OJson &sensorList = member(map, "allowedChosenSensorList");
        if (!sensorList.is_array())
            throw FormatError(QStringLiteral("\"allowedChosenSensorList\" is not a list"));
        for (const auto &id : sensorList) {
            // get<qint64>() would take 51.5 and cut it to 51, so the type is checked first.
            if (!id.is_number_integer())
                throw FormatError(QStringLiteral("a free sensor is not an integer"));
            rule.sensors.append(id.get<qint64>());
        }
        const OJson &outputList = member(map, "allowedOutputChosenList");
        if (!outputList.is_array())
            throw FormatError(QStringLiteral("\"allowedOutputChosenList\" is not a list"));
        for (const auto &id : outputList) {
            if (!id.is_string())
                throw FormatError(QStringLiteral("a free output is not a text"));
            const auto name = getChosenOutputFromId(QString::fromStdString(id.get<std::string>()));
            // Stricter than a then row, where an unknown id just leaves the output empty: here it
            // refuses the whole half.
            if (!name)
                throw FormatError(QStringLiteral("unknown output id in the free outputs"));
            rule.outputs.append(*name);
        }
        const OJson &ifList = member(map, "ifItems");
        if (!ifList.is_array())
            throw FormatError(QStringLiteral("\"ifItems\" is not a list"));
        for (const auto &row : ifList)
            rule.ifRows.append(IfObject::fromJson(row));
        const OJson &thenList = member(map, "thenItems");
        if (!thenList.is_array())
            throw FormatError(QStringLiteral("\"thenItems\" is not a list"));
        for (const auto &row : thenList)
            rule.thenRows.append(ThenObject::fromJson(row));
        const char *timeKeys[] = {"startH", "startM", "stopH", "stopM"};
        for (int i = 0; i < 4; ++i)
            rule.times[i] = JsonFields::text(map, timeKeys[i]);
    } catch (const FormatError &e) {
        qCWarning(lcControl) << "control half not read:" << e.what();
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    return rule;
}

// Overwrites the bounds in place, so it should run once per staged rule, after stageFile and
// before commitFile.
void ControlController::convertBounds(StagedRule &rule, const QString &flags)
{
    for (IfObject &item : rule.ifRows) {
        // The conversion depends on the sensor, so a row without one stays as read. A row without
        // valueA is skipped whole, valueB included.
        if (!item.chosenSensor || !item.valueA)
            continue;
        item.valueA = Helpers::getValueByUnits(*item.chosenSensor, *item.valueA, flags);
        if (item.valueB)
            item.valueB = Helpers::getValueByUnits(*item.chosenSensor, *item.valueB, flags);
    }
}

QCoro::Task<> ControlController::commitFile(StagedRule rule)
{
    // The controller may be destroyed during the wait in resetData, so the guard is checked before
    // a member is used again. The rule is taken by value so that it lives in the coroutine across
    // the wait.
    QPointer<ControlController> self(this);
    co_await resetData();
    if (!self)
        co_return;
    m_allowedChosenSensorList = rule.sensors;
    m_allowedOutputChosenList = rule.outputs;
    m_ifItems = rule.ifRows;
    // A file's connectors are words in the language it was saved in, so they are put right before
    // ifItemsChanged announces the rows.
    connectorsInForce(m_ifItems);
    m_thenItems = rule.thenRows;
    m_startH = rule.times[0];
    m_startM = rule.times[1];
    m_stopH = rule.times[2];
    m_stopM = rule.times[3];
    // Every field is set before the first signal, so a listener that reads the others finds the
    // whole new rule.
    emit allowedListsChanged();
    emit ifItemsChanged();
    emit thenItemsChanged();
    emit changed();
}

QCoro::Task<bool> ControlController::getDataFromFile(nlohmann::ordered_json map, QString flags)
{
    auto rule = stageFile(map);
    if (!rule)
        co_return false;
    convertBounds(*rule, flags);
    co_await commitFile(std::move(*rule));
    co_return true;
}

} // namespace brenlow
