#pragma once

// The composer page's states for the tour, each set straight on the
// controller (the playback and the upload are shown without sound or device
// traffic).

#include "TourInput.h"

#include "composer/ComposerController.h"
#include "composer/screens/ComposerView.h"

#include <QTimer>
#include <QWidget>

namespace brenlow::tour {

inline void composerReset(ComposerController &composer)
{
    // Only the shown playhead is undone: no loop runs in the tour.
    composer.setTimerInAction(false);
    composer.setTimerIndexFocus(0);
    composer.setTimerStartIndexFocus(0);
    composer.setIsOnUpload(false);
    composer.setIsOnDownload(false);
}

// A short tune that runs past the first page: two phrases with rests.
inline void composerMelody(QWidget *)
{
    auto &composer = ComposerController::to();
    composerReset(composer);
    QList<Tone> tune;
    const int phrase[][2] = {{6, 4}, {10, 4}, {13, 4}, {18, 8}, {0, 2}, {15, 2}, {13, 4}, {11, 4}, {10, 4},
                             {8, 2}, {6, 6}, {0, 4}, {13, 3}, {15, 3}, {17, 2}, {18, 8}, {0, 2}, {20, 4},
                             {18, 4}, {17, 4}, {15, 4}, {13, 8}, {11, 2}, {10, 2}, {6, 8}};
    for (const auto &item : phrase)
        tune.append(Tone{item[0], item[1]});
    composer.replaceState(tune, 0, 0.0, 8, 0.6);
    composer.updateComposerRate();
}

inline void composerPlaying(QWidget *page)
{
    composerMelody(page);
    auto &composer = ComposerController::to();
    // The playhead on the fourth item, as the playback loop would place it.
    composer.setTimerInAction(true);
    composer.setPlayingToneIndex(3);
    composer.setTimerIndexFocus(13);
    composer.setTimerStartIndexFocus(0);
}

inline void composerMenu(QWidget *page)
{
    composerMelody(page);
    // Clicked once the page has laid out.
    QTimer::singleShot(100, page, [page] { clickNamed(page, QStringLiteral("ComposerMenu")); });
}

inline void composerUpload(QWidget *page)
{
    composerMelody(page);
    auto &composer = ComposerController::to();
    composer.setPresentUpload(0);
    composer.setIsOnUpload(true);
}

inline void composerSecondPage(QWidget *page)
{
    composerMelody(page);
    auto &composer = ComposerController::to();
    composer.setStartIndex(composer.gridColumns() - 1);
}

} // namespace brenlow::tour
