#pragma once

#include "Tone.h"

#include <QList>
#include <QObject>
#include <QString>

namespace brenlow {

// The state of the melody composer: the melody, its volume and the flags of its
// transfers with the device. One for the whole run, so the melody survives
// leaving the composer; the art mode plays, uploads and replaces the same melody.
// Every setter stores its value and notifies.
class ComposerController : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultVolume = 0.4;

    explicit ComposerController(QObject *parent = nullptr) : QObject(parent) {}
    static ComposerController &to();

    const QList<Tone> &tonsList() const { return m_tonsList; }
    int startIndex() const { return m_startIndex; }
    // The melody's duration in seconds, two decimals.
    double composerRate() const { return m_composerRate; }
    double volume() const { return m_volume; }
    void setVolume(double volume);

    // Empties the melody; the duration becomes 0 and the grid starts at 0.
    void resetTonsList();
    // Appends the item of one device tone byte, given as its 3 length digits and
    // its 5 pitch digits in base 2. Does not notify: the caller recomputes the
    // duration once the whole tune is in.
    void addTonsFromBits(const QString &lengthBits, const QString &toneBits);
    // Length in sixteenths of a 3-digit length code ("111", and any text that is
    // not a code, read as 16).
    static int stringBitsToToneLength(const QString &bits);
    int getListTonsTotalLength() const;
    void updateComposerRate();

    // A melody upload is under way.
    bool isOnUpload() const { return m_isOnUpload; }
    void setIsOnUpload(bool on);
    int presentUpload() const { return m_presentUpload; }
    void setPresentUpload(int percent);
    // A melody download is under way.
    bool isOnDownload() const { return m_isOnDownload; }
    void setIsOnDownload(bool on);
    int presentDownload() const { return m_presentDownload; }
    void setPresentDownload(int percent);

signals:
    void changed();

private:
    int m_presentUpload = 0;
    bool m_isOnUpload = false;
    int m_presentDownload = 0;
    bool m_isOnDownload = false;
    int m_startIndex = 0;
    double m_composerRate = 0.0;
    QList<Tone> m_tonsList;
    double m_volume = kDefaultVolume;
};

} // namespace brenlow
