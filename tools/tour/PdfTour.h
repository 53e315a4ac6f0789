#pragma once

// The lesson-plan page's states for the tour.

#include "TourInput.h"

#include "shell/pdf/PdfView.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QImage>
#include <QPdfView>
#include <QWidget>

namespace brenlow::tour {

// Whether the viewer shows some of the page's writing: the page is drawn in
// the background after a zoom, blank until then.
inline bool pdfTextShown(QPdfView *viewer)
{
    const QImage shown = viewer->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            if (qGray(shown.pixel(x, y)) < 100)
                ++dark;
    return dark > 40;
}

// The page drawn and drawn no more: the viewer renders in the background, again
// when its width settles (a scroll bar appearing), so the picture waits until
// the writing shows and the viewport stays the same for a while.
inline void pdfSettled(QWidget *page)
{
    auto *view = qobject_cast<PdfView *>(page);
    if (!view)
        return;
    QImage last;
    int unchanged = 0;
    waitFor("the page drawn and settled", [view, &last, &unchanged] {
        const QImage now = view->viewer()->viewport()->grab().toImage();
        unchanged = (now == last && pdfTextShown(view->viewer())) ? unchanged + 1 : 0;
        last = now;
        return unchanged >= 12;
    });
}

// Two clicks on the zoom-in button, as a teacher enlarges the page for a
// projector; the picture waits until the enlarged page is drawn.
inline void pdfZoomed(QWidget *page)
{
    auto *view = qobject_cast<PdfView *>(page);
    if (!view || !view->zoomInButton())
        return;
    IconButtonWidget *zoomIn = view->zoomInButton();
    for (int i = 0; i < 2; ++i) {
        const double before = view->effectiveZoom();
        if (!waitFor("the zoom-in button offered", [zoomIn] { return zoomIn->isEnabled(); })
            || !clickNamed(view, QStringLiteral("PdfZoomIn"))
            || !waitFor("the page zoomed in", [view, before] {
                   return view->effectiveZoom() > before * 1.1;
               }))
            return;
    }
    pdfSettled(view);
}

} // namespace brenlow::tour
