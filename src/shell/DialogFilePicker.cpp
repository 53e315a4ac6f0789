#include "DialogFilePicker.h"

#include "core/Registry.h"
#include "settings/LanguageHelpers.h"
#include "settings/PluralRules.h"
#include "settings/ToolkitTranslations.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"
#include "shell/widgets/FocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>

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

// A window manager gives the keyboard back to the window under a dialog that
// closes; without one (a bare X server, the offscreen platform) the window
// stays inactive: its focus shows no ring and keys reach no control as they
// should. The window takes it back here, and with it the control that held
// it when the dialog opened, where that can still take it. That control is
// ringed when a key answered the dialog (Return or Escape, also after the
// mouse opened it), as the keyboard acts on it from there; after a click it
// is not.
void giveKeyboardBack(QWidget *window, QWidget *back)
{
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    if (back && back->window() == window && back->isVisibleTo(window) && back->isEnabled())
        FocusRing::handBack(back, Qt::PopupFocusReason);
}

// Qt draws the dialog's Back and Forward arrows in the application's
// direction, which stays left to right: in a dialog laid out right to left
// they are drawn again in its own direction, Back pointing to its start edge.
void arrowsInDirection(QFileDialog &dialog)
{
    QStyleOption option;
    option.initFrom(&dialog);
    const struct {
        const char *name;
        QStyle::StandardPixmap arrow;
    } arrows[] = {{"backButton", QStyle::SP_ArrowBack}, {"forwardButton", QStyle::SP_ArrowForward}};
    for (const auto &a : arrows)
        if (auto *button = dialog.findChild<QToolButton *>(QLatin1String(a.name)))
            button->setIcon(dialog.style()->standardIcon(a.arrow, &option, &dialog));
}

// Qt sizes the detail view's columns once, for sample texts shorter than a
// file's type and date in many languages: the size, type and date columns
// follow what they show, and the name takes the rest of the width.
void columnsWhole(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

// The listing in the language in force. Qt's model writes a file's size and
// date by the system's locale ("500 bytes", "17 Dec 2026 17:37:21" whatever the
// language): here they are written by the language's ("500 Bytes", "17. Dez.
// 2026 17:37:21"), in the same layout, with the digits of every other number on
// screen. A size under a kibibyte is a count of bytes, its word in the form the
// language gives that count ("1 byte"; Russian "1 байт", "3 байта", "500
// байт"), which Qt's locale data does not have (one word for every count). The
// type column names the application's own files by their kind in
// the language, where the platform's type database has another idea of their
// extension (it takes the art page's ".src" projects for WAIS source code);
// the other types are the database's names, which follow the default locale
// (DefaultLocaleFor below). A folder's kind is Qt's word, translated by Qt's
// catalogue (ToolkitTranslations); in a language Qt has none for, it is the
// application's.
class ListingInLanguage final : public QIdentityProxyModel {
public:
    explicit ListingInLanguage(QObject *parent)
        : QIdentityProxyModel(parent),
          m_locale(Helpers::localeInForce()),
          m_dateFormat(Helpers::dayMonthYearFormat(false) + QStringLiteral(" HH:mm:ss")),
          m_names{{QStringLiteral("src"), translate(QStringLiteral("Animation_project"))}}
    {
        if (const auto *toolkit = Registry::find<ToolkitTranslations>(); toolkit && !toolkit->hasLanguage())
            m_folder = translate(QStringLiteral("Folder"));
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        static constexpr int kSizeColumn = 1;
        static constexpr int kTypeColumn = 2;
        static constexpr int kDateColumn = 3;
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            // A folder has no size shown; a file's size is known once the
            // model has read the file's details, as its date.
            if (!files->isDir(source) && files->lastModified(source).isValid())
                return sizeText(files->size(source));
            break;
        case kDateColumn:
            if (const QDateTime modified = files->lastModified(source); modified.isValid())
                return Helpers::withLatinDigits(m_locale.toString(modified, m_dateFormat));
            break;
        case kTypeColumn:
            if (const QFileInfo info = files->fileInfo(source); info.isFile()) {
                if (const auto name = m_names.constFind(info.suffix().toLower()); name != m_names.cend())
                    return *name;
            } else if (!m_folder.isEmpty() && files->isDir(source)) {
                return m_folder;
            }
            break;
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QString sizeText(qint64 bytes) const
    {
        // Qt writes sizes from a kibibyte on with a unit symbol, counts below it in bytes.
        constexpr qint64 kKibibyte = 1024;
        if (bytes >= kKibibyte)
            return Helpers::withLatinDigits(m_locale.formattedDataSize(bytes));
        static constexpr PluralKeys kBytes = {"bytes.zero", "bytes.one", "bytes.two", "bytes.few", "bytes.many",
                                              "bytes"};
        return Helpers::withLatinDigits(m_locale.toString(bytes)) + QLatin1Char(' ') + translateCount(kBytes, bytes);
    }

    const QLocale m_locale;
    const QString m_dateFormat;
    const QHash<QString, QString> m_names;
    QString m_folder;
};

// Qt names a file's type by its type database's comment in the default
// locale's language (where the database has it: no Thai names, and no JSON
// name in Romanian, Vietnamese, Lithuanian and Latvian). While a dialog is open the
// default locale is the language in force; after it, what it was, so that no
// widget made later and nothing the application writes changes with the
// language (the application's own numbers and files never read the default
// locale).
class DefaultLocaleFor {
public:
    explicit DefaultLocaleFor(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocaleFor() { QLocale::setDefault(m_before); }
    DefaultLocaleFor(const DefaultLocaleFor &) = delete;
    DefaultLocaleFor &operator=(const DefaultLocaleFor &) = delete;

private:
    const QLocale m_before;
};

// Under a right-to-left language the dialog's lists draw each text in its own
// direction inside their right-to-left rows: a name or size written left to
// right ("17.37.13_17.12.2026.json", "8.60 KiB") keeps its order, a Hebrew or
// Arabic name, size or date ("500 בייט", "17 דצמ׳ 2026 17:37:21") its own. Drawing
// only: the model, and with it the name a click puts in the file name field,
// stays as it is.
class TextsInOwnDirection final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        const QString text = QStyledItemDelegate::displayText(value, locale);
        return text.isEmpty() ? text : UnitText::kFirstStrongIsolate + text + UnitText::kPopDirectionalIsolate;
    }
};

void textsInOwnDirection(QFileDialog &dialog)
{
    if (dialog.layoutDirection() != Qt::RightToLeft)
        return;
    for (const char *name : {"listView", "treeView"})
        if (auto *view = dialog.findChild<QAbstractItemView *>(QLatin1String(name)))
            view->setItemDelegate(new TextsInOwnDirection(view));
}

// start: a folder, or a path whose file is proposed. Empty when cancelled.
QString runDialog(QFileDialog::AcceptMode mode, const QString &title, const QString &start,
                  const QStringList &extensions)
{
    // Made before the dialog, ended after it: the dialog's listing (and the
    // thread that reads its files' types) ends inside it.
    const DefaultLocaleFor language(Helpers::localeInForce());
    QFileDialog dialog(nullptr, title, start, filterFor(extensions));
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setProxyModel(new ListingInLanguage(&dialog));
    // Qt's own dialog takes the application's direction, which stays left to
    // right; under Hebrew and Arabic it is laid out right to left, as every screen.
    dialog.setLayoutDirection(Helpers::getTextDirection());
    arrowsInDirection(dialog);
    columnsWhole(dialog);
    textsInOwnDirection(dialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    labelInLanguage(dialog);
    const QPointer<QWidget> back = QApplication::focusWidget();
    const QPointer<QWidget> window = back ? back->window() : QApplication::activeWindow();
    const int result = dialog.exec();
    dialog.hide();
    giveKeyboardBack(window, back);
    if (result != QDialog::Accepted)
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
