#pragma once

#include "settings/files/PrintFacility.h"

class QPrinter;

namespace brenlow {

// Qt's print dialog; the document is drawn onto the chosen printer page for
// page, at its own size, whatever paper the dialog proposed.
class DialogPrintFacility final : public PrintFacility {
public:
    Outcome layoutPdf(const QString &jobName, const Layout &layout) override;

    // Paints the first page of the PDF document onto the printer; false when
    // the bytes do not read as a PDF or the printer refuses.
    static bool printPdf(QPrinter &printer, const QByteArray &pdf);
};

} // namespace brenlow
