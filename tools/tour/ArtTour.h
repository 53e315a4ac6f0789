#pragma once

// The art page's states for the tour: a three-layer animation drawn straight
// into the controller, its menus and dialogs, playback, an upload and the
// dialog of the device's animations.

#include "TourInput.h"

#include "art/ArtController.h"
#include "art/SelectedCanvas.h"
#include "device/DeviceController.h"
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

// The animation map the device reported, while the download pictures show
// four stored animations in its place.
inline std::optional<QString> &artDeviceMemoryMap()
{
    static std::optional<QString> map;
    return map;
}

inline void artReset(ArtController &art)
{
    // The device's own map again after the download pictures (its Download
    // button follows the map).
    if (auto &map = artDeviceMemoryMap())
        DeviceController::to().setInfoAnimationsMemory(*std::exchange(map, std::nullopt));
    if (art.timerInAction())
        art.stopTimer();
    art.setIsOnUpload(false);
    art.setIsDownloadMode(false);
    art.setIsOnDownloadingSingle(false);
    art.setIsShowDownloadArtModal(false);
    art.setUploadPacketTotal(0);
    art.uploadMessagesToSend.clear();
}

// A small scene on three layers: a sky and ground, a sun, and a kite that moves.
inline void artAnimation(QWidget *page)
{
    auto &art = ArtController::to();
    artReset(art);
    art.resetFramesList_zero();
    for (int f = 0; f < 4; ++f) {
        ArtFrame ground = ArtFrames::filledFrame(QStringLiteral("#1c3f8c"));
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
    QTimer::singleShot(100, page, [page] { clickNamed(page, QStringLiteral("ArtFiles")); });
}

inline void artFrameMenu(QWidget *page)
{
    artAnimation(page);
    auto *view = qobject_cast<ArtView *>(page);
    if (!view)
        return;
    // A right click on the second frame, once the strip has laid out.
    QPointer<ArtView> guard(view);
    QTimer::singleShot(100, view, [guard] {
        if (!guard)
            return;
        guard->strip()->refresh();
        if (QWidget *slot = guard->strip()->slotOf(1))
            clickAt(slot, test::centreOf(slot), Qt::RightButton);
    });
}

inline void artCanvasPopup(QWidget *page)
{
    artSelection(page);
    auto *view = qobject_cast<ArtView *>(page);
    if (!view)
        return;
    // A right click on a cell of the selection, once the page has laid out.
    QPointer<ArtView> guard(view);
    QTimer::singleShot(100, view, [guard] {
        if (!guard)
            return;
        QWidget *canvas = guard->canvas();
        const QPoint at = guard->canvas()->cellRect(6, 4).center().toPoint();
        clickAt(canvas, at, Qt::RightButton);
    });
}

inline void artColorDialog(QWidget *page)
{
    artAnimation(page);
    // The palette's own-colour button, once the page has laid out.
    QTimer::singleShot(100, page, [page] { clickNamed(page, QStringLiteral("ArtPaletteCustom")); });
}

inline void artUpload(QWidget *page)
{
    artAnimation(page);
    auto &art = ArtController::to();
    art.setUploadPacketTotal(10);
    art.uploadMessagesToSend = QStringList(6, QStringLiteral("packet"));
    art.setIsOnUpload(true);
}

// Four animations stored in the device's memory.
inline void artStoredAnimations()
{
    if (!artDeviceMemoryMap())
        artDeviceMemoryMap() = DeviceController::to().infoAnimationsMemory();
    DeviceController::to().setInfoAnimationsMemory(QStringLiteral("01010101") + QString(52, QLatin1Char('0')));
}

inline void artDownloadReading(QWidget *page)
{
    artAnimation(page);
    artStoredAnimations();
    auto &art = ArtController::to();
    art.setCurrentDownloadIndex(QStringLiteral("01"));
    art.resetDownloadFramesList();
    art.addDownloadFrameToList(art.framesListFinish().value(0));
    art.setIsDownloadMode(true);
    art.setIsShowDownloadArtModal(true);
}

// The dialog as a user first meets it: it opens reading the thumbnails, and
// the grid of tiles takes their place once the reading ends.
inline void artDownloadFirstOpening(QWidget *page)
{
    artDownloadReading(page);
    QTimer::singleShot(300, page, [] {
        auto &art = ArtController::to();
        for (int i = 1; i < 4; ++i)
            art.addDownloadFrameToList(art.framesListFinish().value(i));
        art.setIsDownloadMode(false);
    });
}

inline void artDownloadList(QWidget *page)
{
    artAnimation(page);
    artStoredAnimations();
    auto &art = ArtController::to();
    art.resetDownloadFramesList();
    for (int i = 0; i < 4; ++i)
        art.addDownloadFrameToList(art.framesListFinish().value(i));
    art.setIsShowDownloadArtModal(true);
}

} // namespace brenlow::tour
