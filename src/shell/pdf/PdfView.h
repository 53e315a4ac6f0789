#pragma once

#include "shell/Page.h"

class QLabel;
class QPdfDocument;
class QPdfView;

namespace brenlow {

// The "/Pdf" page: an app bar with a back button and the document's file name,
// over the viewer of the document that PdfController names.
class PdfView : public Page {
    Q_OBJECT
public:
    explicit PdfView(std::function<void()> onBack, QWidget *parent = nullptr);

    // The file name after the last "\" or "/"; "PDF document" without a path.
    static QString titleFor(const std::optional<QString> &path);

    QLabel *title() const { return m_title; }
    // Null when no document was chosen.
    QPdfView *viewer() const { return m_viewer; }
    QPdfDocument *document() const { return m_document; }

private:
    QLabel *m_title;
    QPdfView *m_viewer = nullptr;
    QPdfDocument *m_document = nullptr;
};

} // namespace brenlow
