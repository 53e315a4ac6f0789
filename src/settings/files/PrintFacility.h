#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <functional>

namespace brenlow {

// The system's print dialog. Once the user confirms, `layout` is asked for the
// document (given the page format the dialog proposes, which it may ignore)
// and the one-page PDF it returns is printed as it is laid out.
class PrintFacility {
public:
    enum class Outcome {
        Printed,
        Cancelled,
        // The layout routine returned no document.
        NothingToPrint,
        Failed,
    };
    using Layout = std::function<QByteArray(const QPageLayout &proposed)>;

    virtual ~PrintFacility() = default;
    virtual Outcome layoutPdf(const QString &jobName, const Layout &layout) = 0;
};

} // namespace brenlow
