#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace brenlow {

// Carries the chosen lesson plan's path from a mode to the "/Pdf" page.
class PdfController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static PdfController &to();

    const QString &pdfPath() const { return m_pdfPath; }
    void setPdfPath(const QString &path)
    {
        m_pdfPath = path;
        emit changed();
    }
    // None when no document was chosen.
    std::optional<QString> currentPath() const
    {
        return m_pdfPath.isEmpty() ? std::nullopt : std::optional<QString>(m_pdfPath);
    }

signals:
    void changed();

private:
    QString m_pdfPath;
};

} // namespace brenlow
