#pragma once

// The lesson-plan page's states for the tour.

#include "TourInput.h"

#include "shell/pdf/PdfView.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QImage>
#include <QPdfView>
#include <QPointer>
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
    QPointer<PdfView> view = qobject_cast<PdfView *>(page);
    if (!view) {
        failStep(QStringLiteral("not the lesson-plan page"));
        return;
    }
    QImage last;
    int unchanged = 0;
    waitFor("the page drawn and settled", [view, &last, &unchanged] {
        if (!view)
            return false;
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
    QPointer<PdfView> view = qobject_cast<PdfView *>(page);
    if (!view || !view->zoomInButton()) {
        failStep(QStringLiteral("no zoom-in button on the lesson-plan page"));
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (!view)
            return;
        const double before = view->effectiveZoom();
        if (!waitFor("the zoom-in button offered", [view] { return view && view->zoomInButton()->isEnabled(); })
            || !clickNamed(view, QStringLiteral("PdfZoomIn"))
            || !waitFor("the page zoomed in", [view, before] {
                   return view && view->effectiveZoom() > before * 1.1;
               }))
            return;
    }
    pdfSettled(view);
}

} // namespace brenlow::tour
