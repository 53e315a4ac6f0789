#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brenlow {

// Frame headers and the opcodes of the device command set. Command frames are
// "4714" + opcode + payload + checksum; reply frames "2e69" + opcode + payload +
// checksum, all as hex text.
namespace Command {
inline constexpr char kHostHeader[] = "4714";
inline constexpr char kDeviceHeader[] = "2e69";

enum Opcode : quint8 {
    GET_STATUS = 0x10,
    SETUP_RECORDING = 0x11,
    START_LOGGING = 0x22,
    STOP_LOGGING = 0x33,
    RUN_PYTHON = 0x34,
    CODING_MESSAGE = 0x35,
    DOWNLOAD_STORED_DATA = 0x44,
    DOWNLOAD_ALL_RECORDING_INFORMATION = 0x45,
    DOWNLOADING_NEXT_PACKET = 0x46,
    DOWNLOADING_PREVIOUS_PACKET = 0x47,
    DOWNLOADING_TERMINATE = 0x48,
    GET_ALL_SENSORS_VALUES = 0x55,
    READ_SENSORS_CONDITIONS = 0x63,
    READ_OUTPUTS = 0x64,
    READ_CONTROL_TIME = 0x65,
    WRITE_SENSORS_CONDITIONS = 0x66,
    WRITE_OUTPUTS = 0x67,
    START_CONTROL = 0x6A,
    STOP_CONTROL = 0x6B,
    INFO_ANIMATIONS_MEMORY = 0x70,
    SEND_ANIMATION_TO_VELMORA = 0x71,
    READ_ANIMATION_FROM_VELMORA = 0x72,
    SEND_NEXT_PKG_ANIMATION_FROM_VELMORA = 0x73,
    RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA = 0x74,
    DELETE_ANIMATION = 0x75,
    READ_ANIMATION_THUMBNAILS = 0x77,
    CLEAR_LAST = 0x88,
    RESET_FACTORY_DEFAULTS = 0x98,
    CLEAR_ALL = 0x99,
    SET_SN = 0x9B,
    GET_ALL_SENSORS_ID = 0xAA,
    SET_DATE_TIME = 0xCC,
    SET_DEVICE_SETTINGS = 0xDD,
};

// "4714" + the opcode as two lower-case hex digits.
QString prefix(quint8 opcode);
// A complete command frame: prefix, payload hex text and checksum.
QString frame(quint8 opcode, const QString &payloadHex = QString());
} // namespace Command

class SenderParser {
public:
    // The checksum of a frame without its checksum byte: the two's complement of
    // the byte sum, as two lower-case hex digits ("00" for a multiple of 256).
    static QString getCS(const QByteArray &bytes);
    // getCS of the bytes of a hex text (either case); empty optional when the
    // text is not whole hex bytes.
    static std::optional<QString> checksumOfHex(const QString &hexText);
    // The text followed by its checksum; empty optional when it is not hex.
    static std::optional<QString> withChecksum(const QString &hexText);
};

} // namespace brenlow
