#pragma once

#include "settings/files/FileAccess.h"

namespace brenlow {

// The file dialogs of the desktop: the platform's own where the platform has
// one, else Qt's. Qt's texts in them follow the language through
// ToolkitTranslations; in a language that Qt has no texts for, the dialog's
// labels (look in, file name, file type) and its two buttons take the
// application's texts instead. Its listing writes sizes and dates by the
// language's locale and names file types in the language where Qt's type
// database has it. Under Hebrew and Arabic Qt's dialog is laid out right to
// left, its Back and Forward arrows mirrored with it. Its detail view shows
// every column whole.
class DialogFilePicker final : public FilePicker {
public:
    std::optional<PickedFile> pickFile(const QString &title, const QString &folder,
                                       const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &title, const QString &folder, const QString &fileName,
                                    const QStringList &extensions) override;
};

} // namespace brenlow
