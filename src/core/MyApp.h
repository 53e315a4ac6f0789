#pragma once

#include "Event.h"

#include <QString>
#include <QStringList>

namespace brenlow {

// Argument of snNumberEventHandler: "20" followed by the three serial-number
// fields of the status reply.
struct SnNumberArgs : EventArgs {
    SnNumberArgs() = default;
    explicit SnNumberArgs(QString number) : snNumber(std::move(number)) {}
    QString snNumber;
};

// The application-wide broadcast events through which a screen waits for one
// device answer: it subscribes, sends its command, and its handler clears the
// event's list when it runs, which makes each wait a one-time wait.
class MyApp {
public:
    // General device answer, Bluetooth connection, file action started or finished.
    static inline Event<> eventHandler;
    // Then-rows of the control rules echoed.
    static inline Event<> eventHandler2;
    static inline Event<> eventUploadAnimationHandler;
    static inline Event<> eventUploadComposerHandler;
    // Status event "34": the device shell is running.
    static inline Event<> eventHandlerRunPython;
    static inline Event<SnNumberArgs> snNumberEventHandler;

    // The 22 language codes the application speaks, in the order of its language
    // list; English is the fallback.
    static inline const QStringList supportedLocales = {
        "en", "uk", "de", "es", "pt", "ru", "pl", "bg", "fr", "sk", "it",
        "he", "ro", "cs", "el", "vi", "ar", "da", "sv", "lt", "lv", "th"};

    // Empties every list (a fresh start for tests and for a new application run).
    static void clearAllEvents()
    {
        eventHandler.clear();
        eventHandler2.clear();
        eventUploadAnimationHandler.clear();
        eventUploadComposerHandler.clear();
        eventHandlerRunPython.clear();
        snNumberEventHandler.clear();
    }
};

} // namespace brenlow
