#pragma once

// The composer page's states for the tour: the melody set straight on the
// controller, the playback started by Play, the upload sent by the page's
// button.

#include "TourInput.h"
#include "TourSimulator.h"

#include "composer/ComposerController.h"
#include "composer/screens/ComposerView.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace brenlow::tour {

// Once the upload of the picture has ended (the device answers a resend, or
// the link goes), the device answers at once again.
inline void answerAgainAfterUpload()
{
    QTimer::singleShot(100, qApp, [] {
        if (ComposerController::to().isOnUpload()) {
            answerAgainAfterUpload();
            return;
        }
        if (askSimulator("drop 0"))
            askSimulator("only all");
    });
}

inline void composerReset(ComposerController &composer)
{
    // An upload of the picture before ends first.
    if (composer.isOnUpload())
        waitFor("the earlier upload ended", [&composer] { return !composer.isOnUpload(); });
    // The playhead of a playback in the picture before back at the start.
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

// The melody played by the page's Play, pictured while the fourth item sounds
// (the playhead stands on it for half a second).
inline void composerPlaying(QWidget *page)
{
    composerMelody(page);
    auto &composer = ComposerController::to();
    if (clickNamed(QPointer<QWidget>(page), QStringLiteral("ComposerPlay")))
        waitFor("the fourth item playing", [&composer] { return composer.playingToneIndex() == 3; });
}

inline void composerMenu(QWidget *page)
{
    composerMelody(page);
    // Clicked once it shows, with nothing over it.
    QPointer<QWidget> held(page);
    later(page, QStringLiteral("the composer's menu"), [held] { clickNamed(held, QStringLiteral("ComposerMenu")); });
}

// The melody sent by the page's Upload, waiting for the device's answer; the
// device is slow to answer (its first three status replies are lost), so the
// picture shows the progress circle at 0 %, as it stands after every Upload
// until the device answers. The upload is one packet: the device's status
// reply takes it to 100 %, which shows for 50 ms before the button comes back,
// so no picture can show a per cent between. (The device's answer leaves its
// acknowledgement in the last status, which keeps the art page's Upload off
// until the next status: the step comes where the link is renewed after it.)
inline void composerUploadWaiting(QWidget *page)
{
    composerMelody(page);
    auto &composer = ComposerController::to();
    if (!askSimulator("only 83") || !askSimulator("drop 3"))
        return;
    if (clickNamed(page, QStringLiteral("ComposerUpload")))
        waitFor("the upload waiting for the device",
                [&composer] { return composer.isOnUpload() && composer.presentUpload() == 0; });
    answerAgainAfterUpload();
}

inline void composerSecondPage(QWidget *page)
{
    composerMelody(page);
    auto &composer = ComposerController::to();
    composer.setStartIndex(composer.gridColumns() - 1);
}

} // namespace brenlow::tour
