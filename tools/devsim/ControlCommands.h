#pragma once

#include <QString>

#include <functional>

namespace brenlow::devsim {

class DeviceSimulator;

// The simulator's control language: one command per line, one answer per
// command: "ok", "ok <data>" or "error <reason>". Tests send these over the
// control socket; the command-line options are turned into the same commands.
//
//   drop [N]            do not send the next N replies (default 1; 0 cancels)
//   corrupt [N]         send the next N replies with a wrong checksum
//   truncate [N]        send only the first half of the next N replies
//   garbage [N]         send 1-16 stray bytes (never 0x2e) before the next N replies
//   twice [N]           send each of the next N replies twice
//   only OPCODE|all     drop, corrupt, truncate, garbage and twice take only replies with
//                       this opcode (two hex digits); "all" (the default) every reply
//   split on [GAP_MS]   send every reply in chunks of 1-8 bytes, GAP_MS apart (default 5)
//   split off
//   silent on|off       receive and count commands but answer none
//   clear               every fault switch off
//   set KEY VALUE       change what the device reports (keys: see DeviceState::set);
//                       mode 01 makes the device record (as "record N" with no
//                       sample taken, unannounced), another mode stops it
//   record [N]          the device is recording its set-up's run, N samples of it
//                       already taken (default 0): samples go on from number N.
//                       With none taken the run starts now on the device's own
//                       button, and the device reports it with a status reply
//                       (mode 01, its set-up), as it reports a run's end; with
//                       the memory full it refuses (a status with event 24)
//   raw ID HEX|auto     pin the raw reading of a sensor id, or go back to its signal
//   stop                the device's own button ends the run going: kept, and
//                       reported with a status reply nobody asked for
//   runloss first|last N  the first (or last) N samples of the run going, or
//                       else of the next run, are taken and kept but never
//                       sent, as a link that loses them (0 cancels); the
//                       switch ends with that run
//   sample [N]          a recording takes N samples at once (default 1; at rate
//                       "00" a sample is taken only so)
//   steady on|off       the signals read as at the clock's zero: live readings
//                       stand still, a recording reads each sample at its time
//                       from its start and takes samples only by "sample"; every
//                       run then repeats exactly (for pictures)
//   hold OPCODE N|off   commands with this opcode (two hex digits): the next N are
//                       taken, every one after that is lost until "hold off"
//   fast on|off         recording samples follow each other without waiting
//   store IDS RATE N [DATE]  keep an experiment of the sensors IDS (comma-separated)
//                       at rate code RATE (two hex digits) with N samples, started
//                       at DATE (UTC, as 2024-03-05T13:07:09; absent: no date)
//   anim refuse|skip|repeat|truncate [N]  animation memory faults for the next N
//                       times: refuse an upload packet, skip or repeat a download
//                       packet, cut a thumbnail short
//   anim map            ok <hex>: the animation memory's slot map
//   badecho [N]         the next N echoes of written control rows differ from what was sent
//   ruletime HH:MM HH:MM the control rule's start and stop time (read back by 0x65)
//   timereply [HEX]     send an unasked reply 0x6D with six bytes (default all zero)
//   rule                ok <conditions> <outputs>: the stored rows as 0x63 / 0x64 carry them (hex)
//   state               ok <key=value ...>: every field and the device clock
//   count OPCODE        ok <n>: verified frames received with this opcode (two hex digits)
//   count OPCODE before FIRST  ok <n>: those received before the first with opcode FIRST
//   bad                 ok <n>: frames dropped for a bad checksum, length or opcode
//   replies             ok <n>: replies the device gave, faults included
//   shell               ok <state>: the Python shell's state (off, msh, python, paste, running)
//   shell STATE         put the shell in that state at once (paste mode starts empty)
//   shell lines         ok <JSON array>: the lines collected by the last paste mode, read as UTF-8
//   shell runs          ok <n>: the programs run from paste mode (Ctrl-D) since the start
//   shell dropacks N    do not acknowledge the next N coding messages (0 cancels)
//   shell error LINE TEXT  the next program run stops at once with a Python error
//                       report of TEXT ("NameError: name 'm' isn't defined") at LINE
//   unplug              the device disappears: its port closes for good
//   quit                the simulator ends
class ControlCommands {
public:
    ControlCommands(DeviceSimulator &device, std::function<void()> unplug, std::function<void()> quit);

    QString execute(const QString &line);

private:
    DeviceSimulator &m_device;
    std::function<void()> m_unplug;
    std::function<void()> m_quit;
};

} // namespace brenlow::devsim
