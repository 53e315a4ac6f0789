#pragma once

#include "shell/widgets/CoalescedCall.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace brenlow {

class IconButtonWidget;

// The set-up, record and stop buttons under the line chart, the column chart
// and the table, one look for all three: one row 50 high, left to right in
// every language, buttons 60 across with their icons at 30. A button without
// an action is shown disabled, and Set-up and Record busy while Record's start
// is awaited. Rebuilt from the device and coding state.
class RecordingSubToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kButtonSize = 60;
    static constexpr double kIconSize = 30;
    // Every view puts its panel at its top and this toolbar at its bottom,
    // this far under the panel, so that switching views moves neither.
    static constexpr int kGapAbove = 10;
    // The width of a sensor button before the buttons (the line chart's graph
    // settings, the column chart's sensor): its icon in a circle, the text in
    // font and the padding around them, one rule for both so that the Set-up
    // and Record buttons stand at one place whichever view shows them.
    static int sensorButtonWidth(const QFont &font, const QString &text);
    // The sensor buttons' font: 16 px, medium weight.
    static QFont sensorFont();
    // The room before the buttons: the widest sensor button of the experiment's
    // series in the language in force and its 10 px gap, whichever sensor a
    // view shows, or none (the table), so that the buttons keep one place
    // when the shown sensor changes or the view is switched.
    static int leadingWidth();

    explicit RecordingSubToolbar(QWidget *parent = nullptr);

    // What each button does now (empty: disabled); shown says whether it is there.
    struct Actions {
        std::function<void()> setup;
        bool setupSends = false; // sends its command (else only the stop-first message)
        std::function<void()> record;
        bool recordSends = false;
        bool recordShown = true;
        // Record's start is awaited: Record and Set-up show it busy and send
        // nothing (a set-up would reach a device that may record by then).
        bool startAwaited = false;
        std::function<void()> stop;
        bool stopShown = false;
        // Which buttons there are and which action each runs: equal shapes make the same buttons.
        QString shape;
    };
    static Actions actions();

    // Widgets placed before the buttons (a chart's sensor button, which takes
    // the room that its gap leaves).
    QHBoxLayout *leading() const { return m_leading; }
    IconButtonWidget *setupButton() const { return m_setup; }
    IconButtonWidget *recordButton() const { return m_record; }
    IconButtonWidget *stopButton() const { return m_stop; }

    void rebuild();

    // Runs before the set-up and record buttons send their command (not when
    // they only show the stop-first message): the line chart ends prediction
    // editing there.
    void setBeforeCommand(std::function<void()> before) { m_beforeCommand = std::move(before); }

private:
    // Refits the room before the buttons (the series or the language changed).
    void fitLeading();

    QWidget *m_leadingSlot = nullptr;
    QHBoxLayout *m_leading = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    IconButtonWidget *m_setup = nullptr;
    IconButtonWidget *m_record = nullptr;
    IconButtonWidget *m_stop = nullptr;
    QString m_shape; // of the buttons shown, with their texts' language
    std::function<void()> m_beforeCommand;
    CoalescedCall m_rebuildSoon{this, [this] { rebuild(); }};
    CoalescedCall m_fitSoon{this, [this] { fitLeading(); }};
};

} // namespace brenlow
