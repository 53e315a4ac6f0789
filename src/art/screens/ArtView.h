#pragma once

#include "art/ArtDeviceTransfer.h"
#include "shell/Page.h"
#include "shell/widgets/CoalescedCall.h"

#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brenlow {

class ActivitySpinner;
class ArtCanvas;
class ArtColorDialog;
class ArtController;
class ArtFilesMenu;
class ArtFrameStrip;
class ArtLayersPanel;
class ArtPalette;
class ArtRunCanvas;
class ColorButton;
class ComposerController;
class DownloadArtModal;
class HeaderUsbBluetooth;
class IconButtonWidget;
class MessageBar;
class SliderArtWidget;

// The art mode's page ("/Art"): the page actions beside the connection header;
// the frame-rate and volume sliders and the melody chooser; the canvas (or the
// playback display) with play/stop and the layers panel; the eight tool buttons;
// the palette; the frame strip; during a transfer only a busy indicator below
// the header; and the dialog of the device's animations over everything. Laid
// out left to right in every language. The animation, palette, tools and
// transfer flags are ArtController's, the melody volume ComposerController's.
class ArtView : public Page {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 120;
    static constexpr double kMessageWidth = 350;

    explicit ArtView(QWidget *parent = nullptr);
    ~ArtView() override;

    // Which of Upload and Download may act now, from the connection, the memory
    // map, the last status's upload field and the art transfer flags.
    struct TransferEnabling {
        bool upload = false;
        bool download = false;
    };
    static TransferEnabling transferEnabling();
    // "<fps> Fps    <length> Sec": the rate truncated (taken as at least 1 in the
    // division) and the frame count divided by it, to two decimals, at least one.
    static QString frameRateLabel(double fps, int frames);
    static QString lengthText(double fps, int frames);

    // Home and Escape: playback stops first.
    bool willPop() override;
    void goBack();
    void upload();
    void download();
    void clear();
    void undo();
    void redo();
    void togglePlay();
    // The tool buttons: Select drops any selection and turns selecting on; Move
    // keeps both; any other tool drops them.
    void setActiveDrawAction(const QString &action);
    void openFilesMenu();
    void openColorDialog();
    // "Choose_sound": a composer file as the animation's melody.
    void chooseSound();

    HeaderUsbBluetooth *header() const { return m_header; }
    IconButtonWidget *homeButton() const { return m_home; }
    IconButtonWidget *filesButton() const { return m_files; }
    IconButtonWidget *clearButton() const { return m_clear; }
    IconButtonWidget *uploadButton() const { return m_upload; }
    IconButtonWidget *downloadButton() const { return m_download; }
    IconButtonWidget *undoButton() const { return m_undo; }
    IconButtonWidget *redoButton() const { return m_redo; }
    IconButtonWidget *playButton() const { return m_play; }
    IconButtonWidget *stopButton() const { return m_stop; }
    QLabel *uploadCircle() const { return m_uploadCircle; }
    ActivitySpinner *busyIndicator() const { return m_busy; }
    SliderArtWidget *frameRateSlider() const { return m_rateSlider; }
    SliderArtWidget *volumeSlider() const { return m_volumeSlider; }
    QLabel *frameRateText() const { return m_rateLabel; }
    QPushButton *chooseSoundButton() const { return m_chooseSound; }
    ArtCanvas *canvas() const { return m_canvas; }
    ArtRunCanvas *playbackDisplay() const { return m_runCanvas; }
    ArtLayersPanel *layersPanel() const { return m_layers; }
    ArtPalette *palette() const { return m_palette; }
    ArtFrameStrip *strip() const { return m_strip; }
    ColorButton *toolButton(const QString &action) const;
    ArtFilesMenu *filesMenu() const { return m_menu; }
    DownloadArtModal *downloadModal() const;
    ArtColorDialog *colorDialog() const;
    MessageBar *messageBar() const { return m_messages; }
    // The editor below the header is shown (not the busy indicator).
    bool isEditorShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader(QWidget *row);
    QWidget *buildLeftColumn();
    QWidget *buildCentre();
    void rebuild();
    void refreshTimerSlider();
    void layoutMeasures();
    bool deviceReady() const;

    ArtController &m_art;
    ComposerController &m_composer;
    QPointer<ArtController> m_artAlive;
    ArtDeviceTransfer m_transfer;
    QString m_lastDeviceId;

    QWidget *m_headerRow = nullptr;
    HeaderUsbBluetooth *m_header = nullptr;
    IconButtonWidget *m_home = nullptr;
    IconButtonWidget *m_files = nullptr;
    IconButtonWidget *m_clear = nullptr;
    IconButtonWidget *m_upload = nullptr;
    IconButtonWidget *m_download = nullptr;
    IconButtonWidget *m_undo = nullptr;
    IconButtonWidget *m_redo = nullptr;
    QLabel *m_uploadCircle = nullptr;

    QStackedWidget *m_body = nullptr;
    ActivitySpinner *m_busy = nullptr;
    QWidget *m_leftColumn = nullptr;
    QWidget *m_rateBox = nullptr;
    SliderArtWidget *m_rateSlider = nullptr;
    SliderArtWidget *m_volumeSlider = nullptr;
    QLabel *m_rateLabel = nullptr;
    QPushButton *m_chooseSound = nullptr;
    QStackedWidget *m_canvasStack = nullptr;
    ArtCanvas *m_canvas = nullptr;
    ArtRunCanvas *m_runCanvas = nullptr;
    IconButtonWidget *m_play = nullptr;
    IconButtonWidget *m_stop = nullptr;
    ArtLayersPanel *m_layers = nullptr;
    QWidget *m_toolColumn = nullptr;
    QList<ColorButton *> m_tools;
    ArtPalette *m_palette = nullptr;
    ArtFrameStrip *m_strip = nullptr;
    ArtFilesMenu *m_menu = nullptr;
    QPointer<DownloadArtModal> m_modal;
    QPointer<ArtColorDialog> m_colorDialog;
    MessageBar *m_messages = nullptr;
    CoalescedCall m_rebuild{this, [this] { rebuild(); }};
};

// Installs "/Art" on the router.
void installArtRoutes(class Router &router);

} // namespace brenlow
