#pragma once

#include "DialogData.h"

#include "shell/Page.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace brenlow {

class A11yFocusable;
class DropdownControl;
class DropdownGeneralConvert;
class IconButtonWidget;
class Router;

// The Configuration dialog: the application language and the settings that
// live in the device, edited on a working copy (DialogData) that only Apply
// stores. Restore defaults and Clear all act at once; the navigation
// animations button acts at once too and is not part of Apply.
//
// The controls are built once and refreshed from the working copy after every
// change (labels, enabled states and the footer read the connection state
// then), so a slider being dragged is never replaced under the pointer.
class ConfigurationDialog : public Page {
    Q_OBJECT
public:
    static constexpr int kWidth = 523;
    static constexpr int kApplyWaitMs = 150;
    static constexpr int kLanguageWaitMs = 500;

    // Shows the dialog over the top page when the header bar that asked for
    // it is still on screen.
    static void showFor(QWidget *header);

    explicit ConfigurationDialog(QWidget *parent = nullptr);

    // Width of the "Restore_defaults" button for its translated text: 12 a
    // character, 10.5 in Slovak, Romanian and Danish, 17 in Greek.
    static double restoreButtonWidth(const QString &text, const QString &languageCode);
    // Height of the scrolling rows for a screen height.
    static int rowsHeight(int screenHeight) { return int(0.85 * screenHeight) - 220; }

    const DialogData &data() const { return m_data; }
    // Replaces the working copy and refreshes the content.
    void setData(const DialogData &data);

    // The dialog's actions, as its buttons run them.
    QCoro::Task<> apply();
    void restoreDefaults();
    void clearAll();
    // Closes the dialog and applies nothing.
    void close();

    bool isClosed() const { return m_closed; }
    bool isApplying() const { return m_applying; }
    // Shown after an Apply whose settings file could not be written.
    QString failureText() const;
    QString footerText() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *addRow(const char *name, const QString &labelKey, QWidget *control, bool needsDevice);
    void refresh();
    void refreshAnimationsRow();

    DialogData m_data;
    QString m_version;
    bool m_closed = false;
    bool m_applying = false;

    QWidget *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_failure = nullptr;
    QLabel *m_footer = nullptr;
    QList<QLabel *> m_deviceLabels;
    QLabel *m_animationsLabel = nullptr;
    IconButtonWidget *m_animationsButton = nullptr;
    QWidget *m_animationsHolder = nullptr;
    DropdownControl *m_language = nullptr;
    QAbstractButton *m_celsius = nullptr;
    QAbstractButton *m_fahrenheit = nullptr;
    QAbstractButton *m_centimetre = nullptr;
    QAbstractButton *m_inch = nullptr;
    QAbstractButton *m_speaker = nullptr;
    QWidget *m_autoOffHolder = nullptr;
    QWidget *m_autoDimHolder = nullptr;
    QWidget *m_barRateHolder = nullptr;
    QSlider *m_volume = nullptr;
    QLabel *m_volumeValue = nullptr;
    QSlider *m_brightness = nullptr;
    QLabel *m_brightnessValue = nullptr;
};

} // namespace brenlow
