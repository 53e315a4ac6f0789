#pragma once

#include "shell/Page.h"

class QLabel;
class QPdfDocument;
class QPdfView;
class QWidget;

namespace brenlow {

class IconButtonWidget;

// The "/Pdf" page: an app bar with a back button and the document's file name,
// over the viewer of the document that PdfController names. The viewer gives
// what a platform viewer gives: zoom (buttons and Ctrl+wheel), fit to width,
// page steps, and a message in place of a document that cannot be read.
class PdfView : public Page {
    Q_OBJECT
public:
    explicit PdfView(std::function<void()> onBack, QWidget *parent = nullptr);
    ~PdfView() override;

    // The file name after the last "\" or "/"; "PDF document" without a path.
    static QString titleFor(const std::optional<QString> &path);

    // Each zoom step multiplies or divides the scale by this, within the limits.
    static constexpr double kZoomStep = 1.25;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 8.0;

    QLabel *title() const { return m_title; }
    // Null when no document was chosen.
    QPdfView *viewer() const { return m_viewer; }
    QPdfDocument *document() const { return m_document; }
    // The zoom and page controls; null when no document was chosen.
    QWidget *tools() const { return m_tools; }
    IconButtonWidget *zoomInButton() const { return m_zoomIn; }
    IconButtonWidget *zoomOutButton() const { return m_zoomOut; }
    IconButtonWidget *fitWidthButton() const { return m_fitWidth; }
    IconButtonWidget *previousButton() const { return m_previous; }
    IconButtonWidget *nextButton() const { return m_next; }
    // "page / pages".
    QLabel *pageLabel() const { return m_pageLabel; }
    // Shown in place of the viewer when the document cannot be read.
    QLabel *failure() const { return m_failure; }

    // The scale the page is drawn at now (1: its printed size), in either zoom mode.
    double effectiveZoom() const;
    void zoomBy(double factor);
    void fitToWidth();
    void stepPage(int delta);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildTools(QWidget *bar);
    void showStatus();
    void refreshPage();
    void alignTitle();

    QLabel *m_title = nullptr;
    QPdfView *m_viewer = nullptr;
    QPdfDocument *m_document = nullptr;
    QWidget *m_tools = nullptr;
    IconButtonWidget *m_zoomIn = nullptr;
    IconButtonWidget *m_zoomOut = nullptr;
    IconButtonWidget *m_fitWidth = nullptr;
    IconButtonWidget *m_previous = nullptr;
    IconButtonWidget *m_next = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_failure = nullptr;
};

} // namespace brenlow
