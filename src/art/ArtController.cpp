/*
 * Holds the layers of an animation, the finish frames merged from them, the palette and the state
 * of the device transfers. Layers are filled first, then merged into the finish list, and the
 * colour table is collected from that list, so the steps have to run in this order. Views read the
 * state through const references and learn of changes from changed(). Upload packets wait in a
 * queue that is taken from the front, while incoming packets go to m_download, which works on this
 * controller.
 */
#include "ArtController.h"

#include "composer/ComposerController.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/replies/ResponseParser.h"
#include "settings/Translations.h"

#include <utility>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

const QList<PaintColor> &defaultPalette()
{
    // Built on the first call and shared by later ones. Only the first entry starts active.
    static const QList<PaintColor> palette = {
        {1, QStringLiteral("#201e1e"), true},   {2, QStringLiteral("#006d4e"), false},
        {3, QStringLiteral("#d679b3"), false},  {4, QStringLiteral("#dd2121"), false},
        {5, QStringLiteral("#569fa8"), false},  {6, QStringLiteral("#f4dec7"), false},
        {7, QStringLiteral("#565380"), false},  {8, QStringLiteral("#b8d7db"), false},
        {9, QStringLiteral("#fd9a9e"), false},  {10, QStringLiteral("#e7a900"), false},
        {11, QStringLiteral("#fff9f3"), false},
    };
    return palette;
}

} // namespace

// Each layer and the finish list start with one blank frame, so focus index 0 is valid at once.
// The copied block and the preview overlay are filled with their own marker texts, which keeps
// "nothing there" apart from an off cell. m_download is declared last, so the other members exist
// when it receives the reference to this controller.
ArtController::ArtController(QObject *parent)
    : QObject(parent),
      m_paintColors(defaultPalette()),
      m_framesList1{ArtFrames::blankFrame()},
      m_framesList2{ArtFrames::blankFrame()},
      m_framesList3{ArtFrames::blankFrame()},
      m_framesListFinish{ArtFrames::blankFrame()},
      m_framesListUndo1{ArtFrames::blankFrame()},
      m_framesListUndo2{ArtFrames::blankFrame()},
      m_framesListUndo3{ArtFrames::blankFrame()},
      m_framesListRedo1{ArtFrames::blankFrame()},
      m_framesListRedo2{ArtFrames::blankFrame()},
      m_framesListRedo3{ArtFrames::blankFrame()},
      m_drawList(ArtFrames::blankFrame()),
      m_copiedSelectedCanvas(ArtFrames::filledFrame(QString::fromLatin1(SelectedCanvas::kEmpty))),
      m_drawIndecentList(ArtFrames::filledFrame(QString::fromLatin1(kNoPreview))),
      m_volumeBeforeRun(ComposerController::kDefaultVolume),
      m_download(*this)
{
}

ArtController::~ArtController() = default;

ArtController &ArtController::to() { return Registry::get<ArtController>(); }

// ---- the animation ------------------------------------------------------------

const FramesList &ArtController::selectedFramesList(std::optional<int> forceLayerNum, bool isFinish) const
{
    if (isFinish)
        return m_framesListFinish;
    // A forced layer wins over the active one. The default branch catches other numbers too, so
    // there is a list to return whatever is passed.
    switch (forceLayerNum.value_or(m_layerNumActive)) {
    case 1: return m_framesList1;
    case 2: return m_framesList2;
    default: return m_framesList3;
    }
}

const FramesList &ArtController::selectedFramesList_runMode(int type, bool isFinish) const
{
    if (isFinish)
        return m_framesListFinish;
    // The range check matters: passed straight on, 0 or -1 would end in the default branch and
    // show layer 3 instead of the active layer.
    if (type >= 1 && type <= 3)
        return selectedFramesList(type);
    return selectedFramesList();
}

FramesList &ArtController::layer(int n)
{
    // The cast is legal because the lists are non-const members and this method is non-const
    // itself.
    return const_cast<FramesList &>(selectedFramesList(n));
}

FramesList &ArtController::activeLayer() { return layer(m_layerNumActive); }

void ArtController::setFrameIndexFocus(int index)
{
    m_frameIndexFocus = index == -1 ? 0 : index;
    // While playing, the edit grid receives a merged frame, not the content of a single layer.
    const FramesList &source = m_timerInAction ? m_framesListFinish : selectedFramesList();
    // The focus index is stored even when it lies past the end: index 5 with three frames stays 5
    // and only the grid is blank.
    m_drawList = m_frameIndexFocus >= 0 && m_frameIndexFocus < source.size() ? source[m_frameIndexFocus]
                                                                             : ArtFrames::blankFrame();
    emit changed();
}

void ArtController::addFrameToFinishListByFrame(const ArtFrame &frame)
{
    // The four lists grow together so that one index names the same frame in each. Blank upper
    // layers cover nothing, so the frame itself is the merged result and no merge is needed.
    m_framesList1.append(frame);
    m_framesList2.append(ArtFrames::blankFrame());
    m_framesList3.append(ArtFrames::blankFrame());
    m_framesListFinish.append(frame);
    emit changed();
}

void ArtController::addFrameToListByFrame(const ArtFrame &frame, int layer)
{
    // Lengthens one layer only, so the lists differ in length until the caller has filled the
    // others and merged.
    const_cast<FramesList &>(selectedFramesList(layer)).append(frame);
    emit changed();
}

void ArtController::mergeFinishFrame(int index)
{
    // Starts from layer 1 and lets layer 2, then layer 3, replace the colour where they are not
    // off. With red below, off in layer 2 and green in layer 3, the cell becomes green. The index
    // must not be negative, as only its upper end is checked here.
    ArtFrame merged = ArtFrames::blankFrame();
    const QLatin1String off(ArtFrames::kOff);
    // Stands in for a layer that has fewer frames than the index, which keeps the subscripts below
    // in range.
    const ArtFrame empty;
    const ArtFrame &layer1 = index < m_framesList1.size() ? m_framesList1[index] : empty;
    const ArtFrame &layer2 = index < m_framesList2.size() ? m_framesList2[index] : empty;
    const ArtFrame &layer3 = index < m_framesList3.size() ? m_framesList3[index] : empty;
    for (int row = 0; row < ArtFrames::kSize; ++row) {
        for (int column = 0; column < ArtFrames::kSize; ++column) {
            QString colour = ArtFrames::cell(layer1, row, column);
            if (const QString above = ArtFrames::cell(layer2, row, column); above != off)
                colour = above;
            if (const QString top = ArtFrames::cell(layer3, row, column); top != off)
                colour = top;
            merged[row][column] = colour;
        }
    }
    // An index past the end appends, so it lands in its own place only when missing frames are
    // merged in ascending order.
    if (index < m_framesListFinish.size())
        m_framesListFinish[index] = merged;
    else
        m_framesListFinish.append(merged);
}

void ArtController::updateFramesListFinish(int index)
{
    if (index == -1) {
        // Once the list is cleared, each merge appends, and frames 0, 1, 2 land in order. Layer 1
        // alone decides how many finish frames there are. No signal is emitted here, so the caller
        // has to notify the views.
        m_framesListFinish.clear();
        for (int i = 0; i < m_framesList1.size(); ++i)
            mergeFinishFrame(i);
    } else if (index >= 0 && index < m_framesListFinish.size()) {
        mergeFinishFrame(index);
    }
}

// ---- palette and table of colours ---------------------------------------------

PaintColor ArtController::getActivePaintColor() const
{
    for (const PaintColor &entry : m_paintColors)
        if (entry.isActive)
            return entry;
    // value() returns a default entry for an empty palette, where a subscript would be out of
    // range.
    return m_paintColors.value(0);
}

void ArtController::setPaintColorIndex(int index, const PaintColor &entry)
{
    // The controller may be destroyed before the delayed call runs; the QPointer is null then and
    // the call does nothing.
    QPointer<ArtController> self(this);
    Registry::get<Scheduler>().after(0, [self, index, entry] {
        // The index is checked when the call runs, against the palette as it is at that moment.
        if (!self || index < 0 || index >= self->m_paintColors.size())
            return;
        self->m_paintColors[index] = entry;
        emit self->changed();
    });
}

void ArtController::resetTableColors()
{
    m_tableColors.clear();
    emit changed();
}

void ArtController::addColorToTableColors(const QString &colour)
{
    // Lower case makes "#FF0000" and "#ff0000" one entry.
    const QString lower = colour.toLower();
    if (m_tableColors.contains(lower))
        return;
    m_tableColors.append(lower);
    emit changed();
}

void ArtController::updateTableColors()
{
    // Emits changed() with the table empty, which is also the final state when there are no finish
    // frames.
    resetTableColors();
    // One pass with a set, one notification: the same list as adding each cell
    // with addColorToTableColors.
    QSet<QString> seen;
    // The set answers quickly whether a colour is known but has no order; the list keeps the order
    // of first appearance. Cells "#FF0000", "#000000", "#ff0000" give "#ff0000", "#000000".
    QStringList table;
    // as_const keeps the loop from detaching, and so copying, a list whose data is shared.
    for (const ArtFrame &frame : std::as_const(m_framesListFinish)) {
        for (int row = 0; row < ArtFrames::kSize; ++row) {
            for (int column = 0; column < ArtFrames::kSize; ++column) {
                const QString colour = ArtFrames::cell(frame, row, column).toLower();
                if (!seen.contains(colour)) {
                    seen.insert(colour);
                    table.append(colour);
                }
            }
        }
    }
    if (table.isEmpty())
        return;
    m_tableColors = table;
    emit changed();
}

void ArtController::showMsg(const QString &text) { emit message(text); }

// Listeners receive the translated text, not the key.
void ArtController::sayInWindow(const QString &key) { emit windowMessage(translate(key)); }

// ---- transfers with the device ------------------------------------------------

void ArtController::setIsDownloadMode(bool on)
{
    // Repeating the current mode returns before the parser is told, so it does not disturb a
    // thumbnail still arriving.
    if (m_isDownloadMode == on)
        return;
    // Set before the parser is called, so code reached from that call already sees the new mode.
    m_isDownloadMode = on;
    // A reading that starts awaits no copy of an earlier one; one that ends
    // (also with a copy halfway, its dialog closed) awaits none at all, so
    // no later text is taken for a thumbnail still arriving.
    if (auto *parser = Registry::find<ResponseParser>())
        parser->thumbnailReadingChanged();
    emit changed();
}

void ArtController::setNeedTerminateDownload(bool on)
{
    if (m_needTerminateDownload == on)
        return;
    m_needTerminateDownload = on;
    emit changed();
}

void ArtController::setCurrentDownloadIndex(const QString &slot)
{
    if (m_currentDownloadIndex == slot)
        return;
    m_currentDownloadIndex = slot;
    emit changed();
}

void ArtController::setIsOnDownloadingSingle(bool on)
{
    if (m_isOnDownloadingSingle == on)
        return;
    m_isOnDownloadingSingle = on;
    emit changed();
}

void ArtController::setIsOnUpload(bool on)
{
    if (m_isOnUpload == on)
        return;
    m_isOnUpload = on;
    emit changed();
}

void ArtController::setIsOnRemoveDownload(bool on)
{
    if (m_isOnRemoveDownload == on)
        return;
    m_isOnRemoveDownload = on;
    emit changed();
}

void ArtController::setIsShowDownloadArtModal(bool show)
{
    // There is no check for an equal value: showing again restarts the percentage at 0. On hiding,
    // the exchange empties the stored wait, so a second hide does not hand over the same
    // subscription again.
    m_isShowDownloadArtModal = show;
    if (show)
        m_downloadArtPercentage = 0;
    else
        MyApp::to().eventHandler.remove(std::exchange(m_downloadDialogWait, {})); // closing the dialog ends its wait
    emit changed();
}

void ArtController::setDownloadArtPercentage(double percent)
{
    // Rounding comes before the comparison, so a step from 41.6 to 42.3 stays at 42 and emits
    // nothing.
    const int rounded = int(std::round(percent));
    if (m_downloadArtPercentage == rounded)
        return;
    m_downloadArtPercentage = rounded;
    emit changed();
}

void ArtController::resetDownloadFramesList()
{
    // The frames and their unread flags are parallel lists; every change has to touch both at the
    // same position.
    m_downloadFramesList.clear();
    m_downloadFrameUnread.clear();
    emit changed();
}

void ArtController::addDownloadFrameToList(const ArtFrame &frame)
{
    m_downloadFramesList.append(frame);
    m_downloadFrameUnread.append(false);
    emit changed();
}

void ArtController::addUnreadDownloadFrame()
{
    // The blank frame holds the place, so later thumbnails keep the index that matches their slot.
    m_downloadFramesList.append(ArtFrames::blankFrame());
    m_downloadFrameUnread.append(true);
    emit changed();
}

// An index outside the list counts as read.
bool ArtController::isDownloadFrameUnread(int index) const { return m_downloadFrameUnread.value(index, false); }

bool ArtController::hasUnreadDownloadFrame() const { return m_downloadFrameUnread.contains(true); }

void ArtController::insertDownloadFrame(int position, const ArtFrame &frame)
{
    // Position 9 in a list of 4 becomes 4, which appends; a negative one becomes 0. The flag goes
    // in at the same clamped position.
    const qsizetype at = std::clamp<qsizetype>(position, 0, m_downloadFramesList.size());
    m_downloadFramesList.insert(at, frame);
    m_downloadFrameUnread.insert(at, false);
    emit changed();
}

void ArtController::removeDownloadFrameByIndex(int index)
{
    if (index < 0 || index >= m_downloadFramesList.size())
        return;
    m_downloadFramesList.removeAt(index);
    m_downloadFrameUnread.removeAt(index);
    emit changed();
}

void ArtController::setUploadRefused(bool refused)
{
    if (m_uploadRefused == refused)
        return;
    m_uploadRefused = refused;
    emit changed();
}

void ArtController::setUploadPacketTotal(int total)
{
    if (m_uploadPacketTotal == total)
        return;
    m_uploadPacketTotal = total;
    emit changed();
}

QString ArtController::takeUploadPacket()
{
    // An empty queue yields an empty text and no signal, since the progress has not moved.
    if (uploadMessagesToSend.isEmpty())
        return {};
    // Taken off before the signal, so a listener that asks for uploadProgressText() sees the
    // shorter queue.
    const QString packet = uploadMessagesToSend.takeFirst();
    emit uploadProgressChanged();
    return packet;
}

QString ArtController::uploadProgressText() const
{
    // Also keeps the division below from dividing by zero.
    if (m_uploadPacketTotal <= 0)
        return QStringLiteral("0%");
    const double queued = double(uploadMessagesToSend.size());
    // With 8 packets built and 3 queued, 12.5 x 3 = 37.5 is cut to 37, which shows "63%".
    return QString::number(100 - int(std::trunc(100.0 / m_uploadPacketTotal * queued))) + QLatin1Char('%');
}

void ArtController::takeDownloadPacket(const QString &payload)
{
    // The reader handles the packet before the signal, so listeners find its result already in
    // place.
    m_download.readAnimationFromMemory(payload);
    emit downloadPacketArrived(payload);
}

// Unlike takeDownloadPacket, this does not emit downloadPacketArrived itself.
void ArtController::takeThumbnail(const QStringList &packets) { m_download.readAnimationThumbnailsFromMemory(packets); }

void ArtController::thumbnailUnreadable() { m_download.thumbnailNotRead(); }

} // namespace brenlow
