#pragma once

// The tests' one device link: it records every write the application makes, in
// order, and can refuse writes or answer like a device.

#include "device/DeviceLink.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace brenlow::test {

class RecordingLink : public DeviceLink {
public:
    bool writeValue(const QString &text, bool isAscii) override
    {
        written.append(text);
        frames.append(isAscii ? QStringLiteral("ascii:") + text : text.toLower());
        if (onWrite)
            onWrite(text, isAscii);
        return accept;
    }

    // What the application wrote, as it wrote it.
    QStringList written;
    // The same writes compared as frames: hex in lower case, a write of
    // characters marked "ascii:".
    QStringList frames;
    // What writeValue answers (false: the link refused the write).
    bool accept = true;
    // Called after each write has been recorded: a test's device answers here.
    std::function<void(const QString &text, bool isAscii)> onWrite;
};

} // namespace brenlow::test
