#pragma once

// The lesson-plan page's states for the tour.

#include "shell/pdf/PdfView.h"
#include "shell/widgets/IconButtonWidget.h"

#include <QWidget>

namespace brenlow::tour {

// Two steps of the zoom-in button, as a teacher enlarges the page for a projector.
inline void pdfZoomed(QWidget *page)
{
    auto *view = qobject_cast<PdfView *>(page);
    if (!view || !view->zoomInButton())
        return;
    view->zoomInButton()->click();
    view->zoomInButton()->click();
}

} // namespace brenlow::tour
