/*
 * Turns an animation into the packets that upload it, and downloaded hex text back into colours
 * and frames. buildAnimationPackets sends the colour table first, then two packets a frame, then
 * the sound block, and the helpers supply the period, the table digits and the byte text. Cells
 * travel as indices, so both directions depend on the order of the colour list. The functions
 * share no state.
 */
#include "AnimationPackets.h"

#include "core/Hex.h"
#include "protocol/SenderParser.h"

#include <QHash>

#include <cmath>

namespace brenlow::AnimationPackets {

namespace {

// Keeps the low 8 bits only, so 256 gives "00"; the padding holds every field at two digits (10
// gives "0a").
QString hexByte(int value) { return QString::number(value & 0xff, 16).rightJustified(2, QLatin1Char('0')); }

bool isColourText(const QString &colour)
{
    return colour.size() == 7 && colour.startsWith(QLatin1Char('#')) && Hex::isHex(QStringView(colour).mid(1));
}

} // namespace

int periodFromFps(double fps)
{
    const double period = std::trunc((1 / fps) * 100);
    // The negated comparison also catches NaN, and a speed of 0 gives infinity, which the second
    // test turns away.
    if (!(period >= 0) || !std::isfinite(period))
        return 0;
    // Capped before the cast so that it fits the packet's single byte: 0.1 fps gives 1000, sent as
    // 255.
    return int(std::min(period, 255.0));
}

double fpsFromPeriod(int period) { return period > 0 ? 100.0 / period : 25.0; }

QString colourTableHex(const QStringList &tableColors)
{
    QString digits;
    digits.reserve(kColourTableDigits);
    for (qsizetype i = 0; i < tableColors.size() && i < kMaxColours; ++i) {
        const QString &colour = tableColors[i];
        digits += isColourText(colour) ? colour.mid(1).toLower() : QStringLiteral("000000");
    }
    return digits.leftJustified(kColourTableDigits, QLatin1Char('0'));
}

QStringList buildAnimationPackets(const QString &slot, const FramesList &frames, const QStringList &tableColors,
                                  double fps, const QString &soundBlock)
{
    // Another length would shift the fields that follow the slot.
    if (slot.size() != 2 || !Hex::isHex(slot))
        return {};
    const QString header = hexByte(int(frames.size())) + hexByte(periodFromFps(fps));
    const QString prefix = Command::prefix(Command::SEND_ANIMATION_TO_VELMORA) + slot.toLower();
    QStringList packets;
    auto addPacket = [&](int number, const QString &data) {
        packets.append(*SenderParser::withChecksum(prefix + hexByte(number) + header + data));
    };

    const QString table = colourTableHex(tableColors);
    // An entry may straddle two packets: 256 digits hold 42 entries and 4 digits of the next.
    for (int i = 0; i < kColourPackets; ++i)
        addPacket(i, table.mid(i * kDataDigits, kDataDigits));

    QHash<QString, int> indexOf;
    for (qsizetype i = 0; i < tableColors.size(); ++i)
        indexOf.insert(tableColors[i].toLower(), int(i)); // tableColors has no repeats
    for (qsizetype f = 0; f < frames.size(); ++f) {
        for (int half = 0; half < 2; ++half) {
            QString data;
            data.reserve(kDataDigits);
            for (int row = 8 * half; row < 8 * half + 8; ++row)
                for (int column = 0; column < ArtFrames::kSize; ++column)
                    data += hexByte(indexOf.value(ArtFrames::cell(frames[f], row, column).toLower(), 0));
            addPacket(kColourPackets + 2 * int(f) + half, data);
        }
    }
    // The final argument also cuts a longer block, so the data is exactly 256 digits.
    addPacket(kColourPackets + 2 * int(frames.size()), soundBlock.leftJustified(kDataDigits, QLatin1Char('f'), true));
    return packets;
}

QStringList coloursFromHex(QStringView digits)
{
    QStringList colours;
    for (qsizetype i = 0; i + 6 <= digits.size(); i += 6) {
        const QString colour = QLatin1Char('#') + digits.mid(i, 6).toString().toLower();
        // Zero padding after the table therefore adds at most one entry, "#000000".
        if (!colours.contains(colour))
            colours.append(colour);
    }
    return colours;
}

ArtFrame frameFromHex(QStringView digits, const QStringList &colours)
{
    ArtFrame frame = ArtFrames::blankFrame();
    for (int row = 0; row < ArtFrames::kSize; ++row) {
        for (int column = 0; column < ArtFrames::kSize; ++column) {
            const qsizetype at = qsizetype(row) * 32 + column * 2;
            if (at + 2 > digits.size())
                return frame;
            bool ok = false;
            const int index = digits.mid(at, 2).toInt(&ok, 16);
            if (ok && index >= 0 && index < colours.size())
                frame[row][column] = colours[index];
        }
    }
    return frame;
}

} // namespace brenlow::AnimationPackets
