/*
 * Carries a command text from its caller to the Bluetooth or USB link. linkFor checks device, text
 * and link for a single request, which then goes to the controller's request queue or straight to
 * the link; writeAwaitingReply does the write itself and arms the response timer after it. For
 * Bluetooth the text is turned into bytes, wrapped in a counted and checksummed envelope while
 * coding is in Python mode.
 */
#include "SendPath.h"

#include "DeviceController.h"
#include "DeviceLink.h"

#include "core/Hex.h"
#include "core/Registry.h"
#include "device/hooks/CodingHooks.h"
#include "protocol/Counter.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcSend, "brenlow.device.send")

namespace brenlow::Helpers {

namespace {

DeviceLink *currentLink()
{
    auto *device = Registry::find<DeviceController>();
    auto *links = Registry::find<DeviceLinks>();
    if (!device || !links)
        return nullptr;
    return device->connectionType() == ConnectionType::kBle ? links->ble : links->usb;
}

// The link to write `text` to, or null (logged) when it cannot be sent.
DeviceLink *linkFor(const QString &text, bool isAscii)
{
    auto *device = Registry::find<DeviceController>();
    if (!device || device->deviceId().isEmpty()) {
        qCInfo(lcSend).noquote() << "not sent, no device connected:" << text;
        return nullptr;
    }
    if (!isAscii && !Hex::isHex(text)) {
        qCWarning(lcSend).noquote() << "not sent, not whole hex bytes:" << text;
        return nullptr;
    }
    DeviceLink *link = currentLink();
    if (!link)
        qCWarning(lcSend).noquote() << "not sent, no link for" << device->connectionType() << ":" << text;
    return link;
}

// A request went to the link (resends included): Record's start counts the
// answers its walk is still owed, and a Stop may end a run before its count.
void requestWritten(const QString &text)
{
    if (auto *device = Registry::find<DeviceController>())
        device->requestWritten(text);
}

} // namespace

QByteArray characterBytes(const QString &text) { return text.toUtf8(); }

// Unlike writeValue it checks neither the device id nor the text; the controller is told of the
// request before the write, whatever its result.
bool sendThroughTransport(const QString &text, bool isAscii)
{
    DeviceLink *link = currentLink();
    if (!link)
        return false;
    requestWritten(text);
    return link->writeValue(text, isAscii);
}

bool writeValue(const QString &text, int durationTimer, bool isAscii, bool responseTimerActive)
{
    DeviceLink *link = linkFor(text, isAscii);
    if (!link)
        return false;
    // With a response timer the request takes its turn in the queue; without one it goes to the
    // link at once, past whatever the queue holds.
    if (responseTimerActive)
        return DeviceController::to().requestQueue().write({text, durationTimer, isAscii});
    return link->writeValue(text, isAscii);
}

bool writeInTurn(RequestQueue::Request request)
{
    if (!linkFor(request.text, request.isAscii)) {
        // A refused request does not reach the queue, so its callback must be told here, or
        // whoever waits for it would wait on.
        if (request.onWritten)
            request.onWritten(false);
        return false;
    }
    return DeviceController::to().requestQueue().write(std::move(request));
}

bool askAgain(const QString &text, int durationTimer)
{
    if (!linkFor(text, false))
        return false;
    return DeviceController::to().requestQueue().resend({text, durationTimer});
}

bool writeAwaitingReply(const RequestQueue::Request &request, bool &armed)
{
    armed = false;
    DeviceLink *link = linkFor(request.text, request.isAscii);
    if (!link)
        return false;
    requestWritten(request.text);
    const bool written = link->writeValue(request.text, request.isAscii);
    // Armed even when the link reports a failed write, so a resend can still follow; armed stays
    // false only when linkFor refuses the request.
    DeviceController::to().startResponseTimer(request.text, request.durationTimer);
    armed = true;
    return written;
}

WrittenInTurn::WrittenInTurn(const QString &text, int durationTimer, bool isAscii)
{
    // Told at once when written now or refused; later from the queue, which
    // then resumes the coroutine waiting here.
    writeInTurn({text, durationTimer, isAscii, [state = m_state](bool written) {
                     state->done = true;
                     state->written = written;
                     // The state is filled before the resume, since the coroutine goes on inside
                     // that call, and the handle is emptied first so that it is resumed once. When
                     // the answer comes before anyone waits there is no handle, and only the state
                     // is kept.
                     if (const auto handle = std::exchange(state->handle, {}))
                         handle.resume();
                 }});
}

bool writeValuesInTurn(const QList<RequestQueue::Request> &requests)
{
    auto *device = Registry::find<DeviceController>();
    return device && device->requestQueue().send(requests);
}

bool isNewFirmwareVersion()
{
    auto *device = Registry::find<DeviceController>();
    if (!device)
        return false;
    bool ok = false;
    // Compared as one decimal number: "1.1" passes, "1.05" does not, and "1.1.0" does not parse
    // and so counts as not new.
    const double version = device->deviceStatus().firmwareVersion.toDouble(&ok);
    return ok && version > 1.05;
}

std::optional<QByteArray> getDataForWriteValueBle(const QString &text, bool isAscii)
{
    DeviceController::to().lastCodingIsAscii = isAscii;
    auto *coding = CodingHooks::find();
    if (!coding || !coding->isPythonMode()) {
        if (isAscii)
            return characterBytes(text);
        return Hex::decode(text);
    }

    QString data;
    int length = 0;
    if (isAscii) {
        const QByteArray bytes = characterBytes(text);
        data = Hex::encode(bytes) + QStringLiteral("0d");
        // Eight bytes beside the text: 3 of header, 1 of length, 2 of counter, the added 0d and 1
        // of checksum; "ab" gives 10.
        length = int(bytes.size()) + 8;
    } else {
        if (!Hex::isHex(text))
            return std::nullopt;
        data = text;
        // Two hex digits make a byte and no 0d is added, so seven are left: "0102" gives 9.
        length = int(text.size() / 2) + 7;
    }
    // The length byte counts the whole frame; a text too long for it cannot go
    // in one envelope.
    if (length > 0xff) {
        qCWarning(lcSend) << "coding message of" << length << "bytes is too long for one envelope";
        return std::nullopt;
    }
    // Cut to 16 bits and padded to four digits, so it fills two bytes: 10 gives "000a", 65536
    // wraps to "0000".
    const QString counter =
        QString::number(coding->codingCounter().value() & 0xffff, 16).rightJustified(4, QLatin1Char('0'));
    const QString frame = *SenderParser::withChecksum(QStringLiteral("471435") +
                                                      QString::number(length, 16).rightJustified(2, QLatin1Char('0')) +
                                                      counter + data);
    qCDebug(lcSend).noquote() << "msg to send: " + frame;
    return Hex::decode(frame);
}

} // namespace brenlow::Helpers
