#pragma once

#include "coding/CodeModes.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;

namespace brenlow {

class HeaderUsbBluetooth;
class IconButtonWidget;

QString codeModesText(CodeModes mode);

// The coding page's top row, left to right in every language: Home, Files,
// the layout switch, Upload (or the upload's percentage), Play, Stop and the
// shell's status; the connection buttons on the right. Its buttons' states
// are one function of the coding and device flags (enabling).
class CodingHeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 120;
    static constexpr double kButtonSize = 60;
    static constexpr int kButtonGap = 20;

    struct Flags {
        bool connected = false;
        bool hasProgram = false;
        bool isRunning = false;
        bool stopInAction = false;
        bool isInsertedCode = false;
        bool isPythonMode = false;
        int uploadPercent = -1;
        // Upload or Play was pressed and the program shown is being asked
        // for: neither acts on an older program meanwhile.
        bool askingProgram = false;
    };
    struct Enabling {
        bool upload = false;
        bool play = false;
        bool stop = false;
        // The percentage circle in Upload's place.
        bool showPercent = false;
    };
    static Enabling enabling(const Flags &flags);

    // The status line: a Python error report from its first "line" on (all of
    // it without one), on one line, in red; any other status as it is.
    struct StatusLine {
        QString text;
        bool error = false;
        bool operator==(const StatusLine &) const = default;
    };
    static StatusLine statusLine(const QString &status);

    // The acknowledged walks: firmware above 1.05 on a link other than USB.
    static bool acknowledgedLink();

    struct Actions {
        std::function<void()> home;
        std::function<void()> files;
        std::function<void()> layoutSwitch;
        // The program the shown layout holds (Upload has something to send).
        std::function<QString()> program;
        // The program the shown layout holds at a press of Upload or Play
        // (the blocks asked anew, within the page's time limit); none when
        // there is none to take.
        std::function<QCoro::Task<std::optional<QString>>()> programNow;
    };

    explicit CodingHeaderBar(Actions actions, QWidget *parent = nullptr);

    // Shows the layout's switch and the flags' states.
    void refresh(CodeModes mode);

    // Upload pressed: a device at rest gets the program taken at the press,
    // a busy one the stop-first notice. A press while the program is being
    // taken does nothing more. A program taken and not sent (no answer from
    // the page, the device gone or taken meanwhile) is said.
    void upload();
    // Play pressed: the program pasted runs when it is the one the shown
    // layout holds at the press; otherwise nothing is sent and the page says
    // to upload it first.
    void play();
    void stop();

    // The layout switch waits for the page: drawn busy, a press does nothing.
    void setLayoutSwitchBusy(bool busy);

    IconButtonWidget *homeButton() const { return m_home; }
    IconButtonWidget *filesButton() const { return m_files; }
    IconButtonWidget *layoutButton() const { return m_layout; }
    IconButtonWidget *uploadButton() const { return m_upload; }
    IconButtonWidget *playButton() const { return m_play; }
    IconButtonWidget *stopButton() const { return m_stop; }
    QLabel *percentCircle() const { return m_percent; }
    QLabel *statusLabel() const { return m_status; }
    HeaderUsbBluetooth *connectionHeader() const { return m_connection; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLayoutButton(CodeModes mode);
    // Whether Upload may send now; a busy device gets the stop-first notice.
    bool deviceTakesUpload() const;
    QCoro::Task<> uploadTakenProgram();
    QCoro::Task<> playShownProgram();
    // The program shown at a press, asked for with Upload and Play shown
    // waiting meanwhile.
    QCoro::Task<std::optional<QString>> askProgram();

    Actions m_actions;
    QHBoxLayout *m_row = nullptr;
    IconButtonWidget *m_home = nullptr;
    IconButtonWidget *m_files = nullptr;
    IconButtonWidget *m_layout = nullptr;
    IconButtonWidget *m_upload = nullptr;
    IconButtonWidget *m_play = nullptr;
    IconButtonWidget *m_stop = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_status = nullptr;
    HeaderUsbBluetooth *m_connection = nullptr;
    CodeModes m_mode = CodeModes::BLOCKLY;
    bool m_layoutPlaced = false;
    bool m_askingProgram = false;
    bool m_layoutBusy = false;
};

} // namespace brenlow
