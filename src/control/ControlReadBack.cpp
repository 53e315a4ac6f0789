// Decoding of the rule stored in the device (replies 0x63, 0x64 and 0x65) into
// the control rows. Replies are untrusted: a payload that ends inside a row
// stops the decoding at that row; unknown codes decode to their defaults.

#include "ControlController.h"

#include "core/Hex.h"
#include "settings/Translations.h"
#include "settings/UnitHelpers.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcControl)

namespace brenlow {

namespace {

// Reads bytes one at a time; every read says whether the byte was there.
class ByteReader {
public:
    explicit ByteReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::optional<quint8> peek() const
    {
        return atEnd() ? std::nullopt : std::optional<quint8>(quint8(m_bytes[m_pos]));
    }
    std::optional<quint8> byte()
    {
        auto b = peek();
        if (b)
            ++m_pos;
        return b;
    }
    // High byte first: 00 d7 reads as 215. With a single byte left it returns none and that byte
    // stays unread.
    std::optional<quint16> word()
    {
        if (m_pos + 2 > m_bytes.size())
            return std::nullopt;
        const quint16 w = quint16(quint8(m_bytes[m_pos]) << 8 | quint8(m_bytes[m_pos + 1]));
        m_pos += 2;
        return w;
    }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// Always two lower-case digits, because the code tables below use such keys: 0xb1 becomes "b1".
QString hexByte(quint8 b) { return QString::number(b, 16).rightJustified(2, QLatin1Char('0')); }

// A decimal text without a trailing ".0" (2050 / 1000 gives 2.05, 5000 / 1000 gives 5).
QString plainNumber(double v) { return QString::number(v, 'g', 15); }

// Turns a raw bound into the text a row shows, in the unit the user has set. It undoes the scaling
// of rawBound() in ControlView.cpp, so a sensor added to one switch needs the same scale in the
// other.
QString boundText(qint64 sensor, quint16 raw)
{
    // Every temperature and distance sensor the encoder knows decodes the way it
    // was encoded, so a rule from a file reads back as it was sent.
    switch (sensor) {
    case 30: case 12: case 18: case 13: case 19: case 51: {
        // The raw word is a signed count of tenths, hence the cast: 0xff9c is -100, which gives
        // -10 °C, or 14 °F below. Without it the same word would read as 6543 degrees.
        const qint64 celsius = qint16(raw) / 10; // towards zero
        if (Helpers::temperatureUnitIsC())
            return QString::number(celsius);
        return QString::number(Helpers::truncToInt(Helpers::roundTo2(double(celsius) * 9 / 5 + 32)));
    }
    case 82:
    case 83:
        return plainNumber(raw / 1000.0);
    case 21:
        return plainNumber(raw / 10.0);
    case 25:
    case 84: {
        const double cm = raw / 10.0;
        if (Helpers::distanceIsCm())
            return plainNumber(cm);
        // Rounding to two decimals comes before the truncation, so that a quotient a hair under a
        // whole number does not lose a whole inch: raw 254 is 25.4 cm and gives 10.
        return QString::number(Helpers::truncToInt(Helpers::roundTo2(cm / 2.54)));
    }
    default:
        return QString::number(raw);
    }
}

// The volume of a level byte: 13 % a level, 100 % at level 7.
QString volumeOfLevel(quint8 level)
{
    static const int volumes[] = {13, 26, 39, 52, 65, 78, 91, 100};
    // volumeLevel() in ControlView.cpp picks the first level that reaches the typed volume, so 50
    // is sent as level 3 and reads back as 52. A level above 7 reads as 13.
    return QString::number(level < 8 ? volumes[level] : 13);
}

// None for text that is not hex; the callers then return before they clear anything, and the rows
// on screen stay.
std::optional<QByteArray> payloadBytes(const QString &payload)
{
    auto bytes = Hex::decode(payload);
    if (!bytes)
        qCWarning(lcControl) << "control read-back with a payload that is not hex ignored";
    return bytes;
}

} // namespace

// The texts are not translated, because getHexFromConditionIfStr() compares with these same
// literals. Code a1 has no branch of its own: it takes the final return, as does an unknown code.
QString ControlController::getIfConditionStrByHex(const QString &code)
{
    const QString c = code.toLower();
    if (c == QLatin1String("a2"))
        return QStringLiteral("<");
    if (c == QLatin1String("a3"))
        return QStringLiteral("> / <");
    if (c == QLatin1String("a4"))
        return QStringLiteral("Falling under");
    if (c == QLatin1String("a5"))
        return QStringLiteral("Rising above");
    return QStringLiteral(">");
}

// Returns the translated name, since the encoder compares a row's output with translations too.
// The odd and even codes of a pair name the same output; they differ in the condition.
QString ControlController::getThenOutputStrByHex(const QString &rowByte)
{
    static const QHash<QString, const char *> outputs = {
        {"b1", "Display"},       {"b2", "Display"},      {"b3", "Sound"},         {"b4", "Sound"},
        {"c1", "Voltage_right"}, {"c2", "Voltage_right"}, {"c3", "Voltage_left"}, {"c4", "Voltage_left"},
        {"c5", "Contact_right"}, {"c6", "Contact_right"}, {"c7", "Contact_left"}, {"c8", "Contact_left"},
        {"d1", "Servo_right"},   {"d2", "Servo_right"},  {"d5", "Servo_right"},   {"d6", "Servo_right"},
        {"d3", "Servo_left"},    {"d4", "Servo_left"},   {"d7", "Servo_left"},    {"d8", "Servo_left"}};
    return translate(QString::fromLatin1(outputs.value(rowByte.toLower(), "Display")));
}

// Goes from the row byte to the translated condition text, the other half of what
// getThenOutputStrByHex() reads from the same byte. An unknown byte gives "Off".
QString ControlController::getHexFromConditionThenStr(const QString &rowByte)
{
    static const QHash<QString, const char *> conditions = {
        {"b1", "Animation_speed"}, {"b2", "Animation_frame"}, {"b3", "Note"},        {"b4", "Sound_sweep"},
        {"c1", "Off"},             {"c3", "Off"},             {"c2", "On"},          {"c4", "On"},
        {"c5", "Open"},            {"c7", "Open"},            {"c6", "Close"},       {"c8", "Close"},
        {"d1", "Angle"},           {"d3", "Angle"},           {"d2", "Angle_sweep"}, {"d4", "Angle_sweep"},
        {"d5", "Speed"},           {"d7", "Speed"},           {"d6", "Speed_sweep"}, {"d8", "Speed_sweep"}};
    return translate(QString::fromLatin1(conditions.value(rowByte.toLower(), "Off")));
}

// After the length byte, each row is an optional connector, a condition code, a sensor byte and
// one or two words. For example 09 a2 1e 00 d7 is one row: "<", sensor 30, bound 21 with Celsius
// set. The length byte is skipped, not compared with the real size.
void ControlController::getDataFromDevice_ifWidget(const QString &payload)
{
    const auto bytes = payloadBytes(payload);
    if (!bytes || bytes->size() <= 1)
        return;
    ByteReader reader(bytes->mid(1)); // the frame's length byte
    // Starts from the full list; each decoded row then takes its sensor out.
    m_allowedChosenSensorList = {30, 51, 54, 84, 82, 83, 21};
    m_ifItems.clear();
    for (qint64 n = 1; !reader.atEnd(); ++n) {
        std::optional<QString> connector;
        // Peeked, not read, because the encoder writes no connector before the first row. The
        // condition codes a0 to a5 cannot be mistaken for 00 or ff.
        if (const auto first = reader.peek(); first == 0x00 || first == 0xff) {
            connector = translate(*first == 0x00 ? QStringLiteral("Or") : QStringLiteral("And"));
            reader.byte();
        }
        const auto op = reader.byte();
        const auto sensor = reader.byte();
        const auto boundA = reader.word();
        if (!op || !sensor || !boundA)
            break;
        const QString condition = getIfConditionStrByHex(hexByte(*op));
        std::optional<quint16> boundB;
        // Only this condition carries a second word, so reading one for another condition would
        // swallow the start of the next row.
        if (condition == QLatin1String("> / <")) {
            boundB = reader.word();
            if (!boundB)
                break;
        }
        IfObject row;
        row.id = n;
        row.chosenSensor = *sensor;
        row.chosenCondition = condition;
        row.orAndStr = connector;
        row.valueA = boundText(*sensor, *boundA);
        if (boundB)
            row.valueB = boundText(*sensor, *boundB);
        m_ifItems.append(row);
        m_allowedChosenSensorList.removeAll(qint64(*sensor));
        emit ifItemsChanged();
    }
    // Needed even though each row has signalled: if the first row is cut off, the old rows are
    // gone and nothing has announced it.
    emit ifItemsChanged();
    emit allowedListsChanged();
}

// Each row is one byte naming output and condition, then as many value bytes as its case reads.
// For example 08 b3 0c 03 is one "Sound" row with "Note": value 12, volume 52.
void ControlController::getDataFromDevice_thenWidget(const QString &payload)
{
    const auto bytes = payloadBytes(payload);
    if (!bytes || bytes->size() <= 1)
        return;
    ByteReader reader(bytes->mid(1)); // the frame's length byte
    // Filled with translated names, because the removal below matches them against the row's
    // translated output.
    m_allowedOutputChosenList.clear();
    for (const char *key :
         {"Voltage_right", "Voltage_left", "Contact_right", "Contact_left", "Servo_right", "Servo_left", "Display", "Sound"})
        m_allowedOutputChosenList.append(translate(QString::fromLatin1(key)));
    m_thenItems.clear();
    for (qint64 n = 1; !reader.atEnd(); ++n) {
        // The loop condition guarantees this byte; the value bytes after it may be missing and are
        // checked.
        const quint8 rowByte = *reader.byte();
        ThenObject row;
        row.id = n;
        row.isFirstItem = false;
        row.chosenOutput = getThenOutputStrByHex(hexByte(rowByte));
        row.chosenCondition = getHexFromConditionThenStr(hexByte(rowByte));
        // The plus of 1 undoes the minus of 1 in thenValues(): b1 00 05 0a reads as 1, 5 and 10.
        auto number = [](quint8 b, int plus) { return QString::number(int(b) + plus); };
        auto signedValue = [](quint8 b) { return qint8(b); };
        bool complete = true;
        switch (rowByte) {
        case 0xb1: {
            // Separate declarators are evaluated left to right. As arguments of one function call
            // the reads would have no fixed order.
            const auto a = reader.byte(), b = reader.byte(), c = reader.byte();
            if ((complete = a && b && c)) {
                row.value1 = number(*a, 1);
                row.value2 = number(*b, 0);
                row.value3 = number(*c, 0);
            }
            break;
        }
        case 0xb2: {
            const auto a = reader.byte(), b = reader.byte(), c = reader.byte();
            if ((complete = a && b && c)) {
                row.value1 = number(*a, 1);
                row.value2 = number(*b, 1);
                row.value3 = number(*c, 1);
            }
            break;
        }
        case 0xb3: {
            const auto a = reader.byte(), b = reader.byte();
            if ((complete = a && b)) {
                row.value1 = number(*a, 0);
                row.value2 = volumeOfLevel(*b);
            }
            break;
        }
        case 0xb4: {
            const auto a = reader.byte();
            if ((complete = bool(a)))
                row.value1 = volumeOfLevel(*a);
            break;
        }
        // Angles are signed bytes: a6 reads as -90.
        case 0xd1:
        case 0xd3: {
            const auto a = reader.byte();
            if ((complete = bool(a)))
                row.value1 = QString::number(signedValue(*a));
            break;
        }
        case 0xd2:
        case 0xd4: {
            const auto a = reader.byte(), b = reader.byte();
            if ((complete = a && b)) {
                row.value1 = QString::number(signedValue(*a));
                row.value2 = QString::number(signedValue(*b));
            }
            break;
        }
        // The sign becomes a direction text beside the magnitude: ce is -50 and gives "50" with
        // "ff". Zero counts as "00".
        case 0xd5:
        case 0xd7: {
            const auto a = reader.byte();
            if ((complete = bool(a))) {
                row.value1 = QString::number(std::abs(int(signedValue(*a))));
                row.value2 = signedValue(*a) < 0 ? QStringLiteral("ff") : QStringLiteral("00");
            }
            break;
        }
        case 0xd6:
        case 0xd8: {
            const auto a = reader.byte(), b = reader.byte();
            if ((complete = a && b)) {
                row.value1 = QString::number(std::abs(int(signedValue(*a))));
                row.value2 = QString::number(std::abs(int(signedValue(*b))));
                // The encoder gives both speeds the same sign, and the direction is taken from the
                // second: 00 ce gives 0, 50 and "ff".
                row.value3 = signedValue(*b) < 0 ? QStringLiteral("ff") : QStringLiteral("00");
            }
            break;
        }
        default:
            break; // no value bytes
        }
        // A break inside the switch leaves only the switch, so the flag carries the failure out
        // here. The cut-off row is dropped and earlier rows stay.
        if (!complete)
            break;
        m_thenItems.append(row);
        m_allowedOutputChosenList.removeAll(*row.chosenOutput);
        emit thenItemsChanged();
    }
    emit thenItemsChanged();
    emit allowedListsChanged();
}

// Here byte 0 is already the start hour, not a length. Byte 2 is passed over, and fewer than five
// bytes leave the old times in place.
void ControlController::getDataFromDevice_timer(const QString &payload)
{
    const auto bytes = payloadBytes(payload);
    if (!bytes || bytes->size() < 5)
        return;
    // The byte's value as decimal text: 0x07 gives "07" and 0x11 gives "17".
    auto field = [&](int i) { return QString::number(quint8(bytes->at(i))).rightJustified(2, QLatin1Char('0')); };
    m_startH = field(0);
    m_startM = field(1);
    m_stopH = field(3);
    m_stopM = field(4);
    emit changed();
}

} // namespace brenlow
