#pragma once

#include "Event.h"
#include "Registry.h"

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
// device answer: it subscribes a one-time wait (Event::once), then sends its
// command. One instance per application run, registered first, so that a fresh
// registry starts with no waits.
class MyApp {
public:
    static MyApp &to() { return Registry::get<MyApp>(); }

    // General device answer, Bluetooth connection, file action started or finished.
    Event<> eventHandler;
    // Then-rows of the control rules echoed.
    Event<> eventHandler2;
    Event<> eventUploadAnimationHandler;
    Event<> eventUploadComposerHandler;
    // Status event "34": the device shell is running.
    Event<> eventHandlerRunPython;
    Event<SnNumberArgs> snNumberEventHandler;

    // The 22 language codes the application speaks, in the order of its language
    // list; English is the fallback.
    static inline const QStringList supportedLocales = {
        "en", "uk", "de", "es", "pt", "ru", "pl", "bg", "fr", "sk", "it",
        "he", "ro", "cs", "el", "vi", "ar", "da", "sv", "lt", "lv", "th"};

    // Empties every list.
    void clearAllEvents()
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
