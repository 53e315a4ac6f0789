#include "DialogFilePicker.h"

#include "core/Registry.h"
#include "settings/LanguageHelpers.h"
#include "settings/ToolkitTranslations.h"
#include "settings/Translations.h"

#include <QDir>
#include <QFileDialog>

namespace brenlow {

namespace {

QString filterFor(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &e : extensions)
        patterns.append(QStringLiteral("*.") + e);
    return patterns.isEmpty() ? QString() : QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

void labelInLanguage(QFileDialog &dialog)
{
    const auto *toolkit = Registry::find<ToolkitTranslations>();
    if (toolkit && toolkit->hasLanguage())
        return;
    const bool save = dialog.acceptMode() == QFileDialog::AcceptSave;
    dialog.setLabelText(QFileDialog::LookIn, translate(QStringLiteral("Look_in")));
    dialog.setLabelText(QFileDialog::FileName, translate(QStringLiteral("File_name")));
    dialog.setLabelText(QFileDialog::FileType, translate(QStringLiteral("Files_of_type")));
    dialog.setLabelText(QFileDialog::Accept, save ? translate(QStringLiteral("Save")) : translate(QStringLiteral("Open")));
    dialog.setLabelText(QFileDialog::Reject, translate(QStringLiteral("cancel")));
}

// start: a folder, or a path whose file is proposed. Empty when cancelled.
QString runDialog(QFileDialog::AcceptMode mode, const QString &title, const QString &start,
                  const QStringList &extensions)
{
    QFileDialog dialog(nullptr, title, start, filterFor(extensions));
    dialog.setObjectName(QStringLiteral("FileDialog"));
    // Qt's own dialog takes the application's direction, which stays left to
    // right; under Hebrew and Arabic it is laid out right to left, as every screen.
    dialog.setLayoutDirection(Helpers::getTextDirection());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    labelInLanguage(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

std::optional<PickedFile> DialogFilePicker::pickFile(const QString &title, const QString &folder,
                                                     const QStringList &extensions)
{
    const QString path = runDialog(QFileDialog::AcceptOpen, title, folder, extensions);
    if (path.isEmpty())
        return std::nullopt;
    return PickedFile{path};
}

std::optional<QString> DialogFilePicker::saveFile(const QString &title, const QString &folder, const QString &fileName,
                                                  const QStringList &extensions)
{
    const QString path = runDialog(QFileDialog::AcceptSave, title, QDir(folder).filePath(fileName), extensions);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace brenlow
