/*
 * Builds a reply frame in sending order; the checksum is computed from the header, opcode and
 * payload, so it has to be appended last.
 */
#include "Subsystem.h"

#include "core/Hex.h"
#include "protocol/SenderParser.h"

namespace brenlow::devsim {

QByteArray replyFrame(quint8 opcode, QByteArrayView payload)
{
    QByteArray bytes;
    bytes.reserve(payload.size() + 4);
    bytes.append(char(0x2e)).append(char(0x69)).append(char(opcode)).append(payload.data(), payload.size());
    bytes.append(Hex::decode(SenderParser::getCS(bytes)).value_or(QByteArray()));
    return bytes;
}

} // namespace brenlow::devsim
