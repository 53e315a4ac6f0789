#pragma once

// The art page's states for the tour: a three-layer animation drawn straight
// into the controller, its menus and dialogs, playback, an upload held up by
// the device and the dialog of the animations the device keeps.

#include "TourInput.h"
#include "TourSimulator.h"

#include "art/ArtController.h"
#include "art/SelectedCanvas.h"
#include "device/DeviceController.h"
#include "protocol/AnimationMemory.h"
#include "art/screens/ArtCanvas.h"
#include "art/screens/ArtFrameSlot.h"
#include "art/screens/ArtFrameStrip.h"
#include "art/screens/ArtView.h"
#include "shell/widgets/CustomPointedPopup2.h"

#include <QPointer>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

namespace brenlow::tour {

// Set while the device holds back the upload packets of a picture.
inline bool &artUploadHeld()
{
    static bool held = false;
    return held;
}

inline void artReset(ArtController &art)
{
    // The upload that a picture held up goes on and ends first.
    if (std::exchange(artUploadHeld(), false))
        askSimulator("hold off");
    if (art.isOnUpload())
        waitFor("the earlier upload ended", [&art] { return !art.isOnUpload(); }, kTransferWaitMs);
    if (art.timerInAction())
        art.stopTimer();
    // The dialog of the picture before closed with its page.
    art.setIsShowDownloadArtModal(false);
}

// A small scene on three layers: a sky and ground, a sun, and a kite that moves.
inline void artScene(QWidget *page, const QString &sky)
{
    auto &art = ArtController::to();
    artReset(art);
    art.resetFramesList_zero();
    for (int f = 0; f < 4; ++f) {
        ArtFrame ground = ArtFrames::filledFrame(sky);
        for (int r = 12; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ground[r][c] = (r + c) % 3 ? QStringLiteral("#0a6d4e") : QStringLiteral("#1f8a5b");
        ArtFrame sun = ArtFrames::blankFrame();
        for (int r = 1; r < 5; ++r)
            for (int c = 11; c < 15; ++c)
                if (!((r == 1 || r == 4) && (c == 11 || c == 14)))
                    sun[r][c] = QStringLiteral("#e7a900");
        ArtFrame kite = ArtFrames::blankFrame();
        const int top = 4 + (f % 2);
        const int left = 2 + f;
        kite[top][left + 1] = QStringLiteral("#dd2121");
        kite[top + 1][left] = QStringLiteral("#dd2121");
        kite[top + 1][left + 1] = QStringLiteral("#ffffff");
        kite[top + 1][left + 2] = QStringLiteral("#dd2121");
        kite[top + 2][left + 1] = QStringLiteral("#dd2121");
        for (int k = 1; k <= 4; ++k)
            kite[top + 2 + k][left + 1 + (k % 2)] = QStringLiteral("#f4dec7");
        art.addFrameToListByFrame(ground, 1);
        art.addFrameToListByFrame(sun, 2);
        art.addFrameToListByFrame(kite, 3);
    }
    art.updateFramesListFinish();
    art.setLayerNumActive(3);
    art.setFrameIndexStart(0);
    art.setFrameIndexFocus(1);
    art.setTimerTime(4);
    if (auto *view = qobject_cast<ArtView *>(page))
        view->setActiveDrawAction(QStringLiteral("edit"));
}

inline void artAnimation(QWidget *page) { artScene(page, QStringLiteral("#1c3f8c")); }

inline void artSelection(QWidget *page)
{
    artAnimation(page);
    auto &art = ArtController::to();
    if (auto *view = qobject_cast<ArtView *>(page))
        view->setActiveDrawAction(QStringLiteral("selected"));
    SelectedCanvas selection;
    selection.startRow = 4;
    selection.endRow = 9;
    selection.startColumn = 2;
    selection.endColumn = 5;
    selection.frameIndex = art.frameIndexFocus();
    for (int r = selection.startRow; r <= selection.endRow; ++r)
        for (int c = selection.startColumn; c <= selection.endColumn; ++c)
            selection.cells[r][c] = art.drawList()[r][c];
    art.setSelectedCanvas(selection);
}

inline void artPlaying(QWidget *page)
{
    artAnimation(page);
    ArtController::to().startTimer();
}

inline void artFilesMenu(QWidget *page)
{
    artAnimation(page);
    QPointer<QWidget> held(page);
    later(page, QStringLiteral("the Files menu"), [held] { clickNamed(held, QStringLiteral("ArtFiles")); });
}

inline void artFrameMenu(QWidget *page)
{
    artAnimation(page);
    QPointer<ArtView> view = qobject_cast<ArtView *>(page);
    if (!view) {
        failStep(QStringLiteral("not the art page"));
        return;
    }
    // A right click on the second frame, once the strip shows it.
    later(view, QStringLiteral("the frame menu"), [view] {
        view->strip()->refresh();
        clickWhenUncovered("the second frame shown", [view]() -> QWidget * {
            return view ? view->strip()->slotOf(1) : nullptr;
        }, std::nullopt, Qt::RightButton);
    });
}

inline void artCanvasPopup(QWidget *page)
{
    artSelection(page);
    QPointer<ArtView> view = qobject_cast<ArtView *>(page);
    if (!view) {
        failStep(QStringLiteral("not the art page"));
        return;
    }
    // A right click on a cell of the selection, once the canvas shows it.
    later(view, QStringLiteral("the canvas popup"), [view] {
        QWidget *canvas = nullptr;
        QPoint at;
        if (waitFor("the selection's cell shown", [&] {
                canvas = view ? view->canvas() : nullptr;
                if (!canvas)
                    return false;
                at = view->canvas()->cellRect(6, 4).center().toPoint();
                return uncoveredAt(canvas, at);
            }))
            clickAt(canvas, at, Qt::RightButton);
    });
}

inline void artColorDialog(QWidget *page)
{
    artAnimation(page);
    // The palette's own-colour button, once it shows.
    QPointer<QWidget> held(page);
    later(page, QStringLiteral("the colour dialog"), [held] { clickNamed(held, QStringLiteral("ArtPaletteCustom")); });
}

// Upload pressed on a page with its Upload offered; true once the upload is under way.
inline bool pressArtUpload(QWidget *page)
{
    auto &art = ArtController::to();
    QPointer<QWidget> held(page);
    return waitFor("Upload offered",
                   [held] {
                       const QWidget *button = held ? held->findChild<QWidget *>(QStringLiteral("ArtUpload")) : nullptr;
                       return button && button->isVisible() && button->isEnabled();
                   })
           && clickNamed(held, QStringLiteral("ArtUpload"))
           && waitFor("the upload under way", [&art] { return art.isOnUpload() && art.uploadPacketTotal() > 0; });
}

// The animation sent by Upload, pictured on its way: the device has taken
// its first four packets and the page waits for the answer to the fifth.
inline void artUpload(QWidget *page)
{
    artAnimation(page);
    auto &art = ArtController::to();
    if (!askSimulator("hold 71 4"))
        return;
    artUploadHeld() = true;
    if (pressArtUpload(page))
        waitFor("the fifth packet sent", [&art] {
            return art.uploadMessagesToSend.size() == art.uploadPacketTotal() - 5;
        });
}

// The dialog of the device's animations once it has read their thumbnails:
// the scene of the upload picture and the same at dusk, uploaded by Upload.
inline void artDownloadList(QWidget *page)
{
    QPointer<QWidget> held(page);
    artScene(page, QStringLiteral("#6b2d5c"));
    auto &art = ArtController::to();
    auto &device = DeviceController::to();
    auto stored = [&device] { return AnimationMemory::usedLength(device.infoAnimationsMemory()); };
    // The page reads the device's map again after an upload: the same map as the device's own.
    auto mapRead = [&device] {
        const auto map = askSimulator("anim map");
        return map && waitFor("the device's animation map read", [&device, map] {
                   return map->section(QLatin1Char(' '), 1).compare(device.infoAnimationsMemory(), Qt::CaseInsensitive) == 0;
               });
    };
    if (!mapRead())
        return;
    if (stored() < 2
        && (!held || !pressArtUpload(held) || !waitFor("the upload ended", [&art] { return !art.isOnUpload(); }, kTransferWaitMs)
            || !mapRead()))
        return;
    artAnimation(held);
    if (waitFor("Download offered",
                [held] {
                    const QWidget *button = held ? held->findChild<QWidget *>(QStringLiteral("ArtDownload")) : nullptr;
                    return button && button->isVisible() && button->isEnabled();
                })
        && clickNamed(held, QStringLiteral("ArtDownload")))
        waitFor("the thumbnails read", [&art, stored] {
            return art.isShowDownloadArtModal() && !art.isDownloadMode() && art.downloadFramesCount() == stored();
        }, kTransferWaitMs);
}

} // namespace brenlow::tour
