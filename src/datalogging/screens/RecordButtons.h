#pragma once

#include <QWidget>

namespace brenlow {

class IconButtonWidget;

// The Set-up, Record and Stop buttons under each data-logging view: Set-up is
// off while recording or without a device; Record shows while not recording
// (off without sensors or device) and resets both charts' zoom before it
// starts; Stop shows only while recording. A busy device shows the stop-first
// message instead.
class RecordButtons : public QWidget {
    Q_OBJECT
public:
    explicit RecordButtons(QWidget *parent = nullptr);

    IconButtonWidget *setupButton() const { return m_setup; }
    IconButtonWidget *recordButton() const { return m_record; }
    IconButtonWidget *stopButton() const { return m_stop; }
    void refresh();

    static void onSetup();
    static void onRecord();
    static void onStop();

private:
    IconButtonWidget *m_setup = nullptr;
    IconButtonWidget *m_record = nullptr;
    IconButtonWidget *m_stop = nullptr;
};

} // namespace brenlow
