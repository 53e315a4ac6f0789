#pragma once

#include <QString>

namespace brenlow {

// The notice shown across the top of the window, as ControlController publishes
// it; the screen shell draws it. Kind None: nothing shown.
struct Notice {
    enum class Kind { None, Message, StopFirst, Restart };
    Kind kind = Kind::None;
    // Empty for the stop-first and restart notices (no title row).
    QString title;
    QString text;
    double maxWidth = 0;
    int topMargin = 0;
    // Milliseconds on screen; 0: until closed.
    int durationMs = 0;

    bool isShown() const { return kind != Kind::None; }
    bool operator==(const Notice &) const = default;

    // The shortest times on screen: a timed notice stays its text's reading
    // time (core/MessageTime.h), at least its kind's duration.
    static constexpr int kMessageDurationMs = 1500;
    static constexpr double kMessageMaxWidth = 250;
    static constexpr int kTopMargin = 10;
    static constexpr int kRestartDurationMs = 3000;
    // A failure ("Error") stays at least as long as the restart notice;
    // Escape closes it sooner.
    static constexpr int kFailureDurationMs = kRestartDurationMs;
    static constexpr double kWidthPerCharacter = 9.8;
    // Room for the stop and close buttons, and the margins of the restart text.
    static constexpr double kStopFirstExtraWidth = 145;
    static constexpr double kRestartExtraWidth = 10;

    // 9.8 pixels for each character of the text, plus the extra room.
    static double widthFor(const QString &text, double extra) { return kWidthPerCharacter * text.size() + extra; }
};

} // namespace brenlow
