#pragma once

#include "core/Scheduler.h"

#include <QObject>
#include <QString>

namespace brenlow {

// The state and actions of the dialog of the device's animations, without its
// screen: the selected thumbnail, the Download, Delete, Clear all, Stop and close
// actions, and the watchdog of the thumbnail reading. Created anew each time
// the dialog is shown, so the selection starts empty. The thumbnails, flags and
// progress it works on are ArtController's.
class DownloadArtBoxState : public QObject {
    Q_OBJECT
public:
    // A thumbnail that has not arrived after this long is asked for again.
    static constexpr int kWatchdogMs = 4000;
    static constexpr int kDownloadResponseTimerMs = 1000;

    explicit DownloadArtBoxState(QObject *parent = nullptr);
    ~DownloadArtBoxState() override;

    // -1 and "" while nothing is selected.
    int selectedIndex() const { return m_selectedIndex; }
    const QString &selectedSlot() const { return m_selectedSlot; }
    // Selects thumbnail k (ignored while the thumbnails are being read): its slot
    // is the (k+1)-th used slot of the memory map.
    void selectThumbnail(int index);

    // Width of the Clear all button for a language code and its translated
    // "Clear_all": 248 for "pl", 190 for "fr", else 22 a character for "he" and
    // "da", 18 for "cs", 19 for "ar" and 17 for the others.
    static int getClearAllBtnWidthSize(const QString &languageCode, const QString &clearAllText);
    // The same for the language in force.
    int getClearAllBtnWidthSize() const;
    // The thumbnail being read of how many: k + 1, the translated "from", and the
    // number of used slots (k thumbnails read so far).
    QString progressText() const;

    // Download and Delete act only with a selection and while neither the
    // thumbnails nor an animation are being read.
    bool isDownloadEnabled() const;
    bool isClearAllEnabled() const;

    // Reads the selected animation into the editor; the dialog closes when it is
    // loaded.
    void downloadAnimation();
    // Deletes the selected animation; its thumbnail goes when the next memory map
    // arrives.
    void deleteAnimation();
    // Clears the device's whole memory (animations and stored experiments) and
    // closes the dialog.
    void clearAll();
    // Stops the thumbnail reading; the thumbnails read so far stay.
    void stop();
    // The dialog's close button.
    void close();

signals:
    void changed();

private:
    void onArtChanged();
    void cancelWatchdog();

    int m_selectedIndex = -1;
    QString m_selectedSlot;
    Scheduler::TimerId m_watchdog = Scheduler::kNoTimer;
};

} // namespace brenlow
