#pragma once

#include "shell/widgets/IconButtonWidget.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace brenlow {

class ComposerController;

class SliderArtWidget;
class SliderComposerWidget;

// The row under the note grid: previous page, the note count and the volume,
// play/stop, the note length and the melody's duration, next page.
class ComposerFooter : public QWidget {
    Q_OBJECT
public:
    explicit ComposerFooter(ComposerController &composer, QWidget *parent = nullptr);

    // Sizes from the grid area's height H and the footer's width.
    void setMeasures(double areaHeight, double footerWidth, double startInset);
    // Reads the composer again.
    void refresh();

    IconButtonWidget *previousButton() const { return m_previous; }
    IconButtonWidget *nextButton() const { return m_next; }
    IconButtonWidget *playButton() const { return m_play; }
    IconButtonWidget *stopButton() const { return m_stop; }
    QLabel *countText() const { return m_count; }
    QLabel *durationText() const { return m_duration; }
    SliderArtWidget *volumeSlider() const { return m_volume; }
    SliderComposerWidget *lengthSlider() const { return m_length; }

    // The count text: "n notes", while playing "i/n notes".
    static QString countText(const ComposerController &composer);
    static QString durationText(const ComposerController &composer);

    // The footer's actions, as its controls run them.
    void previousPage();
    void nextPage();
    void playOrStop();
    void onSliderRateChanged(double value);
    void onSliderVolumeChanged(double value);

private:
    void rebuildButtons();
    bool canGoBack() const;
    bool canGoForward() const;

    ComposerController &m_composer;
    double m_areaHeight = 0;
    double m_footerWidth = 0;
    double m_startInset = 0;
    QWidget *m_middle = nullptr;
    QWidget *m_countBox = nullptr;
    QWidget *m_lengthBox = nullptr;
    QPointer<IconButtonWidget> m_previous;
    QPointer<IconButtonWidget> m_next;
    QPointer<IconButtonWidget> m_play;
    QPointer<IconButtonWidget> m_stop;
    QLabel *m_count = nullptr;
    QLabel *m_duration = nullptr;
    SliderArtWidget *m_volume = nullptr;
    SliderComposerWidget *m_length = nullptr;
};

} // namespace brenlow
