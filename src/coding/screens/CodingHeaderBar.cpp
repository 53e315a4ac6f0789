/*
 * Builds the coding page's button row, derives the buttons' states from the controllers and
 * carries out the presses. refresh() gathers the flags and passes them through enabling() and
 * statusLine(), which hold the rules without touching a widget. Upload and Play both wait on
 * askProgram(), which disables the two buttons until the page has answered. Device and controller
 * can change during that wait, so both look them up and test them again before sending. The bar
 * calls refresh() itself only around that wait; its owner has to call it for other changes.
 */
#include "CodingHeaderBar.h"

#include "coding/CodingController.h"
#include "coding/CodingViewHeader.h"
#include "control/ControlController.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace brenlow {

namespace {

const QColor kLayoutColour(QStringLiteral("#FD9A9E"));

} // namespace

QString codeModesText(CodeModes mode)
{
    // There is no default case, so a compiler that warns about switches can point out a mode added
    // later. A value outside the enum gives an empty string.
    switch (mode) {
    case CodeModes::BLOCKLY:
        return QStringLiteral("CodeModes.BLOCKLY");
    case CodeModes::PYTHON:
        return QStringLiteral("CodeModes.PYTHON");
    case CodeModes::BOTH:
        return QStringLiteral("CodeModes.BOTH");
    }
    return {};
}

CodingHeaderBar::Enabling CodingHeaderBar::enabling(const Flags &f)
{
    Enabling e;
    // 0 already counts as an upload in progress; only a negative value such as the initial -1
    // hides the circle.
    e.showPercent = f.uploadPercent >= 0;
    // The percentage is not tested here because refresh() hides Upload whenever the circle is
    // shown.
    e.upload = f.connected && f.hasProgram && !f.isRunning && !f.stopInAction && !f.askingProgram;
    // With a connected, idle device and inserted code, uploadPercent -1 enables Play, while 0 or
    // 100 keeps it disabled.
    e.play = f.connected && f.isInsertedCode && !f.stopInAction && !f.isRunning && f.uploadPercent == -1 &&
             !f.askingProgram;
    // Stop depends neither on isRunning nor on askingProgram, so it stays available while the page
    // is being asked for its program.
    e.stop = f.connected && f.isPythonMode && !f.stopInAction;
    return e;
}

CodingHeaderBar::StatusLine CodingHeaderBar::statusLine(const QString &status)
{
    if (!status.contains(QLatin1String("Traceback")))
        return {status, false};
    const qsizetype line = status.indexOf(QLatin1String("line"));
    QString text = line >= 0 ? status.mid(line) : status;
    // The pair has to go first; replacing the single characters first would turn each Windows line
    // end into two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return {text, true};
}

bool CodingHeaderBar::acknowledgedLink() { return CodingViewHeader::acknowledgedLink(); }

CodingHeaderBar::CodingHeaderBar(Actions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("CodingHeaderBar"));
    setFixedHeight(kHeight);
    // Set on the bar itself, so a right-to-left application language does not mirror the row.
    setLayoutDirection(Qt::LeftToRight);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_row = new QHBoxLayout;
    m_row->setSpacing(kButtonGap);
    outer->addLayout(m_row);
    outer->addStretch(1);

    // home, files and layoutSwitch are called without a test, so the caller must supply them;
    // program and programNow may be left empty.
    m_home = new IconButtonWidget(QColor(QStringLiteral("#565380")), Qt::white, [this] { m_actions.home(); },
                                  kButtonSize, headerHomeOptions(QStringLiteral("Home")),
                                  this);
    m_home->setObjectName(QStringLiteral("CodingHome"));
    m_files = new IconButtonWidget(QColor(QStringLiteral("#D679B3")), Qt::white, [this] { m_actions.files(); },
                                   kButtonSize, headerIconOptions(QStringLiteral("assets/svg/General/menu.svg"),
                                                            QStringLiteral("Files")),
                                   this);
    m_files->setObjectName(QStringLiteral("CodingFiles"));
    m_upload = new IconButtonWidget(QColor(QStringLiteral("#f4dfc9")), Qt::black, [this] { upload(); }, kButtonSize,
                                    headerIconOptions(QStringLiteral("assets/svg/Art/uploadAnimation.svg"),
                                                QStringLiteral("Upload"), 0.95),
                                    this);
    m_upload->setObjectName(QStringLiteral("CodingUpload"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("CodingUploadProgress"));
    // The same size as a button, so the circle can stand in for Upload without shifting the row.
    // The 30px radius below is half of kButtonSize and has to change with it.
    m_percent->setFixedSize(int(kButtonSize), int(kButtonSize));
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setStyleSheet(QStringLiteral("background: black; color: white; border-radius: 30px; font-size: 17px; "
                                            "font-weight: 600;"));
    m_percent->hide();
    m_play = new IconButtonWidget(QColor(QStringLiteral("#0a6d4e")), Qt::white, [this] { play(); }, kButtonSize,
                                  headerIconOptions(QStringLiteral("assets/svg/General/play.svg"), QStringLiteral("Play")),
                                  this);
    m_play->setObjectName(QStringLiteral("CodingPlay"));
    m_stop = new IconButtonWidget(QColor(QStringLiteral("#DD2121")), Qt::white, [this] { stop(); }, kButtonSize,
                                  headerIconOptions(QStringLiteral("assets/svg/General/stop.svg"), QStringLiteral("Stop")),
                                  this);
    m_stop->setObjectName(QStringLiteral("CodingStop"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("CodingStatus"));
    m_status->setWordWrap(false);
    // Python reports can contain text such as <module>, which automatic format detection could
    // take for markup.
    m_status->setTextFormat(Qt::PlainText);

    for (QWidget *w : {static_cast<QWidget *>(m_home), static_cast<QWidget *>(m_files)})
        m_row->addWidget(w, 0, Qt::AlignVCenter);
    // The layout switch joins at index 2 (placeLayoutButton).
    for (QWidget *w : {static_cast<QWidget *>(m_upload), static_cast<QWidget *>(m_percent),
                       static_cast<QWidget *>(m_play), static_cast<QWidget *>(m_stop),
                       static_cast<QWidget *>(m_status)})
        m_row->addWidget(w, 0, Qt::AlignVCenter);

    m_connection = new HeaderUsbBluetooth(80, 0, this);
    outer->addWidget(m_connection, 0, Qt::AlignVCenter);
    placeLayoutButton(CodeModes::BLOCKLY);
}

void CodingHeaderBar::placeLayoutButton(CodeModes mode)
{
    // m_mode starts as BLOCKLY, the mode the constructor passes, so the mode alone would skip the
    // first build; m_layoutPlaced lets it through. Later calls with the same mode keep the
    // existing button.
    if (m_layoutPlaced && mode == m_mode)
        return;
    m_mode = mode;
    m_layoutPlaced = true;
    // Deleting a widget also takes it out of its layout, so index 2 is again the place between
    // Files and Upload. On the first call the pointer is null and nothing happens.
    delete m_layout;
    QString icon;
    QString tooltip;
    // Icon and tooltip name another layout than the current one: Python while in BLOCKLY, both
    // while in PYTHON, blocks while in BOTH.
    switch (mode) {
    case CodeModes::BLOCKLY:
        icon = QStringLiteral("assets/svg/Coding/python.svg");
        tooltip = QStringLiteral("Python");
        break;
    case CodeModes::PYTHON:
        icon = QStringLiteral("assets/svg/Coding/both.svg");
        tooltip = QStringLiteral("Blocks_-_Python");
        break;
    case CodeModes::BOTH:
        icon = QStringLiteral("assets/svg/Coding/blockly.svg");
        tooltip = QStringLiteral("Blocks");
        break;
    }
    m_layout = new IconButtonWidget(kLayoutColour, Qt::white, [this] { m_actions.layoutSwitch(); }, kButtonSize,
                                    headerIconOptions(icon, tooltip), this);
    m_layout->setObjectName(QStringLiteral("CodingLayoutSwitch"));
    m_layout->setProperty("codeMode", codeModesText(mode));
    // The new button knows nothing of its predecessor's state, so a wait that is still going on is
    // carried over from m_layoutBusy.
    m_layout->setBusy(m_layoutBusy);
    m_row->insertWidget(2, m_layout, 0, Qt::AlignVCenter);
}

void CodingHeaderBar::setLayoutSwitchBusy(bool busy)
{
    // Remembered apart from the button, because placeLayoutButton() may replace the button during
    // the wait.
    m_layoutBusy = busy;
    if (m_layout)
        m_layout->setBusy(busy);
}

void CodingHeaderBar::refresh(CodeModes mode)
{
    placeLayoutButton(mode);
    auto *coding = Registry::find<CodingController>();
    auto *device = Registry::find<DeviceController>();
    Flags flags;
    flags.connected = device && !device->deviceId().isEmpty();
    flags.hasProgram = m_actions.program && !m_actions.program().isEmpty();
    // Without a controller the defaults of Flags stand: no inserted code and no Python mode, so
    // Play and Stop are disabled, and -1 hides the circle.
    if (coding) {
        flags.isRunning = coding->isRunning();
        flags.stopInAction = coding->stopInAction();
        flags.isInsertedCode = coding->isInsertedCode();
        flags.isPythonMode = coding->isPythonMode();
        flags.uploadPercent = coding->uploadPercent();
    }
    flags.askingProgram = m_askingProgram;
    const Enabling e = enabling(flags);
    m_upload->setEnabled(e.upload);
    m_upload->setVisible(!e.showPercent);
    m_percent->setVisible(e.showPercent);
    // With no upload this text is "-1%", which stays unseen because the label is hidden.
    m_percent->setText(QString::number(flags.uploadPercent) + QLatin1Char('%'));
    m_play->setEnabled(e.play);
    m_stop->setEnabled(e.stop);

    const StatusLine status = statusLine(coding ? coding->terminalStatus() : QString());
    m_status->setVisible(!status.text.isEmpty());
    m_status->setText(status.text);
    m_status->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;")
                                .arg(status.error ? QStringLiteral("#DD2121") : QStringLiteral("black")));
    m_status->setAccessibleName(status.text);
}

void CodingHeaderBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width follows the whole window, not the bar: 400 pixels in a window of 1000. Being
    // fixed, it keeps a long status from pushing the row wider.
    const QWidget *screen = window() ? window() : this;
    m_status->setFixedWidth(int(0.4 * screen->width()));
}

bool CodingHeaderBar::deviceTakesUpload() const
{
    auto *device = Registry::find<DeviceController>();
    if (!device || device->deviceId().isEmpty())
        return false;
    // A missing device was refused silently above; only a connected one in another mode brings up
    // the notice.
    if (device->mainMode() != QLatin1String("00")) {
        // Recording or running control rules: nothing is sent.
        ControlController::to().showStopMsg();
        return false;
    }
    return true;
}

void CodingHeaderBar::upload()
{
    // The waiting flag is tested first, so a repeated press does not bring up the device notice
    // either.
    if (m_askingProgram || !deviceTakesUpload())
        return;
    uploadTakenProgram();
}

QCoro::Task<std::optional<QString>> CodingHeaderBar::askProgram()
{
    // The bar can be destroyed while the page is answering; the guarded pointer then turns null
    // and the members below are left alone.
    QPointer<CodingHeaderBar> self(this);
    // Set before refresh(), which copies it into the flags and so disables Upload and Play for the
    // wait.
    m_askingProgram = true;
    refresh(m_mode);
    auto asked = m_actions.programNow();
    std::optional<QString> program = co_await asked;
    if (self) {
        m_askingProgram = false;
        refresh(m_mode);
    }
    // The answer lives in the coroutine, not in the bar, so it is returned even if the bar is
    // gone; callers must test their own pointer before using members.
    co_return program;
}

namespace {

// A word for the user while the coding page is in sight.
void sayOnThePage(CodingController &coding, const QString &key)
{
    // The message is dropped, not kept for later, when there is no page or it is not shown.
    if (coding.codingPage() && coding.codingPage()->isShown())
        coding.showMsg(key);
}

} // namespace

QCoro::Task<> CodingHeaderBar::uploadTakenProgram()
{
    if (!m_actions.programNow)
        co_return;
    QPointer<CodingHeaderBar> self(this);
    auto asked = askProgram();
    const std::optional<QString> program = co_await asked;
    if (!self)
        co_return;
    auto *coding = Registry::find<CodingController>();
    if (!coding)
        co_return;
    // The page gave nothing to send (it failed, or did not answer in time).
    if (!program) {
        sayOnThePage(*coding, QStringLiteral("Program_did_not_reach_the_device"));
        co_return;
    }
    // An empty program is an answer, unlike none at all, and ends the upload without a message.
    if (program->isEmpty())
        co_return;
    // What changed while the page answered: a device gone or busy (which
    // has its own notice), the shell taken by a stop or another walk.
    auto *device = Registry::find<DeviceController>();
    const bool connected = device && !device->deviceId().isEmpty();
    if (connected && device->mainMode() != QLatin1String("00")) {
        // Called only for its notice; the mode was tested just above, so the result is not needed.
        deviceTakesUpload();
        co_return;
    }
    // A device lost during the wait is reported here, although deviceTakesUpload() is silent about
    // a missing one: by now the press had been accepted and the user expects a result.
    if (!connected || coding->isRunning() || coding->stopInAction() || coding->uploadUnderWay()) {
        sayOnThePage(*coding, QStringLiteral("Program_did_not_reach_the_device"));
        co_return;
    }
    // The link is judged now and not at the press, since the device may have been connected anew
    // during the wait.
    if (acknowledgedLink())
        CodingViewHeader::uploadCoding_v2(*program);
    else
        CodingViewHeader::uploadCoding(*program);
}

void CodingHeaderBar::play()
{
    // Unlike upload(), the device is not tested here; playShownProgram() does that after the
    // answer.
    if (m_askingProgram || !m_actions.programNow)
        return;
    playShownProgram();
}

QCoro::Task<> CodingHeaderBar::playShownProgram()
{
    QPointer<CodingHeaderBar> self(this);
    auto asked = askProgram();
    const std::optional<QString> program = co_await asked;
    if (!self)
        co_return;
    auto *coding = Registry::find<CodingController>();
    if (!coding)
        co_return;
    if (!program) {
        sayOnThePage(*coding, QStringLiteral("Block_page_did_not_answer_nothing_ran"));
        co_return;
    }
    // Play's own conditions, as they are once the page has answered (a
    // device gone, a stop pressed meanwhile).
    auto *device = Registry::find<DeviceController>();
    // A failed condition ends Play without a message, where Upload would report it. A percentage
    // of 0 also counts as an upload in progress.
    if (!device || device->deviceId().isEmpty() || !coding->isInsertedCode() || coding->isRunning() ||
        coding->stopInAction() || coding->uploadPercent() != -1)
        co_return;
    // The device holds another program than the one shown (changed since
    // its upload, or a layout that shows another): it is not run unsaid.
    if (coding->insertedProgram() != *program) {
        sayOnThePage(*coding, QStringLiteral("Upload_the_shown_program_first"));
        co_return;
    }
    if (acknowledgedLink())
        CodingViewHeader::play_v2();
    else
        CodingViewHeader::play();
}

void CodingHeaderBar::stop()
{
    // Stop needs no program and does not wait for the page, so it acts at once even while Upload
    // or Play is waiting.
    if (acknowledgedLink())
        CodingViewHeader::stopPythonMode_v2();
    else
        CodingViewHeader::stopPythonMode();
}

} // namespace brenlow
