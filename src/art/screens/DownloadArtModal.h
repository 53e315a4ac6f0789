#pragma once

#include <QList>
#include <QWidget>

namespace brenlow {

class ArtController;
class DownloadArtBox;

// The dialog of the device's animations over the whole art screen: the screen
// behind, live, blurred and darkened, and a centred panel (the smaller of 0.85 × the
// width and 550, of 0.9 × the height and 630) with the title, a close button and
// the DownloadArtBox.
class DownloadArtModal : public QWidget {
    Q_OBJECT
public:
    // behind: the page's parts under the dialog; they are drawn blurred while it
    // is open, as they are at each moment, and sharp again once it goes.
    DownloadArtModal(ArtController &art, const QList<QWidget *> &behind, QWidget *page);
    ~DownloadArtModal() override;

    static QSizeF panelSize(double screenWidth, double screenHeight);
    DownloadArtBox *box() const { return m_box; }
    QWidget *panel() const { return m_panel; }
    QWidget *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ArtController &m_art;
    QWidget *m_panel = nullptr;
    QWidget *m_close = nullptr;
    DownloadArtBox *m_box = nullptr;
};

} // namespace brenlow
