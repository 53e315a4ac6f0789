/*
 * Turns fixed translation keys into the names that then rows are shown and compared by. The
 * getters share one local helper, which looks the key up at the call and keeps nothing, so a name
 * held from before a language change may differ from what the same getter gives now. The output
 * Sound and the sound condition Sound have one key too, so the text alone does not tell them
 * apart.
 */
#include "OutputTypes.h"

#include "settings/Translations.h"

namespace brenlow {

namespace {
// The key is read as Latin-1, one character per byte, so a key typed with other letters would
// arrive changed and no longer match its entry.
QString tr(const char *key) { return translate(QString::fromLatin1(key)); }
} // namespace

QString AllowedOutputTypes::DISPLAY() { return tr("Display"); }
QString AllowedOutputTypes::SOUND() { return tr("Sound"); }
QString AllowedOutputTypes::SERVO_L() { return tr("Servo_left"); }
QString AllowedOutputTypes::SERVO_R() { return tr("Servo_right"); }
QString AllowedOutputTypes::CONTACT_L() { return tr("Contact_left"); }
QString AllowedOutputTypes::CONTACT_R() { return tr("Contact_right"); }

QString OutputDisplayTypes::OFF() { return tr("Off"); }
QString OutputDisplayTypes::COLOR() { return tr("Color"); }
QString OutputDisplayTypes::ANIMATION() { return tr("Animation"); }
QString OutputDisplayTypes::ANIMATION_SPEED() { return tr("Animation_speed"); }
QString OutputDisplayTypes::ANIMATION_FRAME() { return tr("Animation_frame"); }

QString OutputSoundTypes::OFF() { return tr("Off"); }
QString OutputSoundTypes::SOUND() { return tr("Sound"); }
QString OutputSoundTypes::NOTE() { return tr("Note"); }
QString OutputSoundTypes::SOUND_SWEEP() { return tr("Sound_sweep"); }
QString OutputSoundTypes::VOLUME_SWEEP() { return tr("Volume_sweep"); }

QString Output5VOutputsTypes::OFF() { return tr("Off"); }
QString Output5VOutputsTypes::ON() { return tr("On"); }
QString Output5VOutputsTypes::TOGGLE() { return tr("Toggle"); }

QString OutputContactTypes::OPEN() { return tr("Open"); }
QString OutputContactTypes::CLOSE() { return tr("Close"); }
QString OutputContactTypes::TOGGLE() { return tr("Toggle"); }

QString OutputServoTypes::OFF() { return tr("Off"); }
QString OutputServoTypes::ANGLE() { return tr("Angle"); }
QString OutputServoTypes::SPEED() { return tr("Speed"); }
QString OutputServoTypes::ANGLE_SWEEP() { return tr("Angle_sweep"); }
QString OutputServoTypes::SPEED_SWEEP() { return tr("Speed_sweep"); }

} // namespace brenlow
