#pragma once

#include <QString>

namespace brenlow {

// The output and condition names of then rows, grouped by kind of output. Each
// getter gives the translation of its key in the language in force at the call,
// so a comparison with a row's name is made in the row's language of today. The
// OFF getters share one key, and so do the two TOGGLE getters.

// The outputs a then row can drive (the 5 V outputs are named by their own keys).
class AllowedOutputTypes {
public:
    static QString DISPLAY();
    static QString SOUND();
    static QString SERVO_L();
    static QString SERVO_R();
    static QString CONTACT_L();
    static QString CONTACT_R();
};

class OutputDisplayTypes {
public:
    static QString OFF();
    static QString COLOR();
    static QString ANIMATION();
    static QString ANIMATION_SPEED();
    static QString ANIMATION_FRAME();
};

class OutputSoundTypes {
public:
    static QString OFF();
    static QString SOUND();
    static QString NOTE();
    static QString SOUND_SWEEP();
    static QString VOLUME_SWEEP();
};

class Output5VOutputsTypes {
public:
    static QString OFF();
    static QString ON();
    static QString TOGGLE();
};

class OutputContactTypes {
public:
    static QString OPEN();
    static QString CLOSE();
    static QString TOGGLE();
};

class OutputServoTypes {
public:
    static QString OFF();
    static QString ANGLE();
    static QString SPEED();
    static QString ANGLE_SWEEP();
    static QString SPEED_SWEEP();
};

} // namespace brenlow
