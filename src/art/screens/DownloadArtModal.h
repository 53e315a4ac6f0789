#pragma once

#include <QPixmap>
#include <QWidget>

namespace brenlow {

class ArtController;
class DownloadArtBox;

// The dialog of the device's animations over the whole art screen: the screen
// behind blurred and darkened, and a centred panel (the smaller of 0.85 × the
// width and 550, of 0.9 × the height and 630) with the title, a close button and
// the DownloadArtBox.
class DownloadArtModal : public QWidget {
    Q_OBJECT
public:
    // backdrop: the page as it looked before the dialog (blurred and darkened here).
    DownloadArtModal(ArtController &art, const QPixmap &backdrop, QWidget *page);

    static QSizeF panelSize(double screenWidth, double screenHeight);
    DownloadArtBox *box() const { return m_box; }
    QWidget *panel() const { return m_panel; }
    QWidget *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setBackdrop(const QPixmap &shot);

    ArtController &m_art;
    QWidget *m_panel = nullptr;
    QWidget *m_close = nullptr;
    DownloadArtBox *m_box = nullptr;
    QPixmap m_backdrop;
};

} // namespace brenlow
