// The save and open dialogs in the language in force: Qt's own texts where Qt
// has the language, the application's texts for the dialog's labels and
// buttons where it has not. Reached from the composer's Files menu.

#include "ShellFixture.h"

#include "composer/screens/ComposerFilesMenu.h"
#include "composer/screens/ComposerView.h"
#include "shell/DialogFilePicker.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/InkChecks.h"
#include "support/QtPrinters.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace brenlow::test {
namespace {

// What the dialog shows in its labels and buttons.
struct Shown {
    QString lookIn, fileName, fileType, accept, reject;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << '{' << s.lookIn.toStdString() << " | " << s.fileName.toStdString() << " | " << s.fileType.toStdString()
        << " | " << s.accept.toStdString() << " | " << s.reject.toStdString() << '}';
}

class FileDialogTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        picker->real = &dialogs;
        locations->downloadsDir = temp.filePath("Downloads");
        QDir().mkpath(locations->downloadsDir);
        startShell();
        page = qobject_cast<ComposerView *>(shell->router().push(QStringLiteral("/ComposerView")));
        ASSERT_NE(page, nullptr);
        QCoreApplication::processEvents();
    }

    // Clicks the Files menu's entry; reads the dialog that opens and closes it
    // with a click on its cancel button. None when no dialog showed.
    std::optional<Shown> showDialog(const char *entry, const std::function<void(QFileDialog *)> &look = {})
    {
        return showDialogBy(
            [this, entry] {
                click(page->menuButton());
                QAbstractButton *item = page->filesMenu()->button(QLatin1String(entry));
                EXPECT_NE(item, nullptr) << entry;
                if (item)
                    click(item);
            },
            look);
    }

    // The same for the dialog that `open` brings up.
    std::optional<Shown> showDialogBy(const std::function<void()> &open,
                                      const std::function<void(QFileDialog *)> &look)
    {
        std::optional<Shown> shown;
        QTimer watch;
        int turns = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                if (++turns > 10000)
                    watch.stop();
                return;
            }
            watch.stop();
            if (look)
                look(dialog);
            auto label = [dialog](const char *name) {
                auto *l = dialog->findChild<QLabel *>(QLatin1String(name));
                return l ? l->text() : QStringLiteral("(none)");
            };
            auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QAbstractButton *cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
            QString accept;
            for (QAbstractButton *b : box ? box->buttons() : QList<QAbstractButton *>())
                if (b != cancel)
                    accept = b->text();
            shown = Shown{label("lookInLabel"), label("fileNameLabel"), label("fileTypeLabel"), accept,
                          cancel ? cancel->text() : QString()};
            if (cancel)
                click(cancel);
            else
                dialog->reject();
        });
        watch.start(0);
        open();
        watch.stop();
        return shown;
    }

    // A file of `size` bytes in `folder`, last changed at 17:37:21 on 17
    // December 2026 (local time).
    static void placeFile(const QDir &folder, const QString &name, int size)
    {
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'G'));
        // Written out first: a write after the time would set it again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(17, 37, 21)), QFileDevice::FileModificationTime));
    }

    // The dialog's detail view, shown as the user shows it (its Detail View
    // button), once it lists each of `names` with its details read; the rows,
    // in the order of `names`.
    static QList<QModelIndex> listedRows(QFileDialog *dialog, const QStringList &names)
    {
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        EXPECT_NE(view, nullptr);
        if (!view)
            return {};
        if (!view->isVisible())
            click(dialog->findChild<QWidget *>(QStringLiteral("detailModeButton")));
        EXPECT_TRUE(view->isVisible());
        QList<QModelIndex> rows;
        // The folder is listed on a thread of the dialog's own.
        const bool listed = QTest::qWaitFor([&] {
            rows.clear();
            const QAbstractItemModel *model = view->model();
            for (const QString &name : names)
                for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                    if (const QModelIndex row = model->index(r, 0, view->rootIndex());
                        row.data().toString() == name && !row.siblingAtColumn(3).data().toString().isEmpty())
                        rows.append(row);
            return rows.size() == names.size();
        }, 10000);
        EXPECT_TRUE(listed) << "not every file is listed";
        QCoreApplication::processEvents();
        return listed ? rows : QList<QModelIndex>();
    }

    DialogFilePicker dialogs;
    ComposerView *page = nullptr;
};

TEST_F(FileDialogTest, LabelsAndButtonsFollowTheLanguage)
{
    // Greek: Qt has no texts for it; the dialog's own words come from the
    // application's texts.
    landing->setLanguage("el");
    EXPECT_EQ(showDialog("ComposerMenuShareSave"),
              (Shown{"Αναζήτηση σε:", "Όνομα αρχείου:", "Τύπος αρχείων:", "Αποθήκευση", "Άκυρο"}));
    EXPECT_EQ(showDialog("ComposerMenuShareOpen"),
              (Shown{"Αναζήτηση σε:", "Όνομα αρχείου:", "Τύπος αρχείων:", "Άνοιγμα", "Άκυρο"}));

    // German: Qt's own German texts.
    landing->setLanguage("de");
    EXPECT_EQ(showDialog("ComposerMenuLocalSave"),
              (Shown{"Suchen in:", "Datei&name:", "Dateien des Typs:", "S&peichern", "Abbrechen"}));

    // Back to English: Qt's English again.
    landing->setLanguage("en");
    EXPECT_EQ(showDialog("ComposerMenuLocalOpen"),
              (Shown{"Look in:", "File &name:", "Files of type:", "&Open", "Cancel"}));
}

// Under Hebrew and Arabic Qt's own dialog is laid out right to left: each
// label at the right of its field, reading right to left (its colon at its
// left, after the words), and the side bar's entries shown whole.
TEST_F(FileDialogTest, RightToLeftLanguagesLayTheDialogOutRightToLeft)
{
    for (const char *code : {"he", "ar"}) {
        SCOPED_TRACE(code);
        landing->setLanguage(code);
        for (const char *entry : {"ComposerMenuShareSave", "ComposerMenuShareOpen"}) {
            SCOPED_TRACE(entry);
            bool looked = false;
            showDialog(entry, [&](QFileDialog *dialog) {
                looked = true;
                QCoreApplication::processEvents();
                const struct {
                    const char *label, *field;
                } rows[] = {{"fileNameLabel", "fileNameEdit"}, {"fileTypeLabel", "fileTypeCombo"},
                            {"lookInLabel", "lookInCombo"}};
                for (const auto &row : rows) {
                    SCOPED_TRACE(row.label);
                    auto *label = dialog->findChild<QLabel *>(QLatin1String(row.label));
                    auto *field = dialog->findChild<QWidget *>(QLatin1String(row.field));
                    ASSERT_TRUE(label && field);
                    const QPoint labelAt = label->mapTo(dialog, QPoint(0, 0));
                    const QPoint fieldAt = field->mapTo(dialog, QPoint(0, 0));
                    EXPECT_GE(labelAt.x(), fieldAt.x() + field->width()) << "the label stands left of its field";
                    const QImage drawn = label->grab().toImage();
                    QString words = label->text();
                    words.remove(QLatin1Char('&'));
                    EXPECT_TRUE(readsRightToLeft(drawn, drawn.rect(), words, label->font()))
                        << "the label reads left to right";
                }
                auto *sidebar = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar"));
                ASSERT_TRUE(sidebar);
                EXPECT_GT(sidebar->mapTo(dialog, QPoint(0, 0)).x(), dialog->width() / 2)
                    << "the side bar stands at the left";
                for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                    const QModelIndex index = sidebar->model()->index(row, 0);
                    const QString text = index.data().toString();
                    const QRect shown = sidebar->visualRect(index);
                    const int needed = sidebar->fontMetrics().horizontalAdvance(text);
                    EXPECT_GE(shown.width(), needed) << text.toStdString() << " is cut short";
                }
            });
            EXPECT_TRUE(looked);
        }
    }
    landing->setLanguage("en");
}

// The art page's Local Open lists a project file (".src") as the
// application's own animation project, in the language in force. Under
// Hebrew and Arabic the right-to-left list draws the file's name and size in
// their own left-to-right order ("17.37.13_17.12.2026.src", not
// "src.17.12.2026_17.37.13"), and its date, which names the month in the
// language, right to left.
TEST_F(FileDialogTest, ArtProjectsShowTheirKindAndTheirOwnOrder)
{
    const QString name = QStringLiteral("17.37.13_17.12.2026.src");
    for (const char *code : {"en", "de", "he", "ar"}) {
        SCOPED_TRACE(code);
        landing->setLanguage(code);
        const bool rtl = landing->language() == QLatin1String("he") || landing->language() == QLatin1String("ar");
        placeFile(QDir(locations->documentsDir + QStringLiteral("/Corbanel/Brenlow/Animator/") + landing->language() +
                       QStringLiteral("/Data")),
                  name, 8806);
        shell->router().push(QStringLiteral("/Art"));
        QCoreApplication::processEvents();

        bool looked = false;
        showDialogBy(
            [] {
                click(visibleNamed(nullptr, QStringLiteral("ArtFiles")).value(0));
                QWidget *open = visibleNamed(nullptr, QStringLiteral("ArtMenuLocalOpen")).value(0);
                ASSERT_NE(open, nullptr);
                click(open);
            },
            [&](QFileDialog *dialog) {
                looked = true;
                const QList<QModelIndex> rows = listedRows(dialog, {name});
                ASSERT_EQ(rows.size(), 1);
                const QModelIndex row = rows.first();
                auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
                EXPECT_EQ(row.siblingAtColumn(2).data().toString(), translate(QStringLiteral("Animation_project")));
                if (!rtl)
                    return;
                const QImage drawn = view->viewport()->grab().toImage();
                for (int column : {0, 1, 3}) {
                    const QModelIndex cell = row.siblingAtColumn(column);
                    const QString text = cell.data().toString();
                    SCOPED_TRACE(text.toStdString());
                    // The date names its month in the language's script: it
                    // reads right to left, the day at the right.
                    const bool ownScript = text.contains(QRegularExpression(QStringLiteral("[\\x{0590}-\\x{08FF}]")));
                    EXPECT_EQ(ownScript, column == 3);
                    QRect area = view->visualRect(cell);
                    // The name's icon stands at its start edge, the right.
                    if (column == 0)
                        area.setRight(area.right() - view->iconSize().width() - 8);
                    EXPECT_EQ(readsRightToLeft(drawn, area, text, view->font()), ownScript)
                        << "the text is reordered";
                }
            });
        EXPECT_TRUE(looked);
        shell->router().maybePop();
        QCoreApplication::processEvents();
    }
    landing->setLanguage("en");
}

// Files → Open lists each file's size, type and date as the language in force
// writes them: no English month, no "bytes", no English type name, and a
// folder's kind in the language (Qt's catalogue, or the application's words
// where Qt has no catalogue: Greek). A size under a kibibyte is a count of
// bytes whose word takes the form of its count (Russian "1 байт", "3 байта",
// "500 байт"); a German date's day is an ordinal ("17. Dez. 2026").
TEST_F(FileDialogTest, TheListingWritesSizesTypesAndDatesInTheLanguage)
{
    const struct {
        const char *code;
        QString one, three, twentyOne, small, large, type, date, folder;
    } languages[] = {
        {"de", "1 Byte", "3 Bytes", "21 Bytes", "500 Bytes", "8,60 KiB", "JSON-Dokument", "17. Dez. 2026 17:37:21",
         "Verzeichnis"},
        {"ru", "1 байт", "3 байта", "21 байт", "500 байт", "8,60 KiB", "Документ JSON", "17 дек. 2026 17:37:21",
         "Папка"},
        {"he", "1 בייט", "3 בייט", "21 בייט", "500 בייט", "8.60 KiB", "מסמך JSON", "17 דצמ׳ 2026 17:37:21", "תיקייה"},
        {"ar", "1 بايت", "3 بايت", "21 بايت", "500 بايت", "8.60 KiB", "مستند JSON", "17 ديسمبر 2026 17:37:21", "مجلّد"},
        {"el", "1 byte", "3 byte", "21 byte", "500 byte", "8,60 KiB", "Έγγραφο JSON", "17 Δεκ 2026 17:37:21", "Φάκελος"},
        {"en", "1 byte", "3 bytes", "21 bytes", "500 bytes", "8.60 KiB", "JSON document", "17 Dec 2026 17:37:21",
         "Folder"},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        landing->setLanguage(language.code);
        const QDir data(locations->documentsDir + QStringLiteral("/Corbanel/Brenlow/Composer/") +
                        QLatin1String(language.code) + QStringLiteral("/Data"));
        const QList<std::pair<QString, int>> files = {
            {"one.json", 1}, {"three.json", 3}, {"twentyone.json", 21}, {"small.json", 500}, {"large.json", 8806}};
        QStringList names;
        for (const auto &[name, size] : files) {
            placeFile(data, name, size);
            names.append(name);
        }
        ASSERT_TRUE(data.mkpath(QStringLiteral("folder")));
        bool looked = false;
        showDialog("ComposerMenuLocalOpen", [&](QFileDialog *dialog) {
            looked = true;
            const QList<QModelIndex> rows = listedRows(dialog, names);
            ASSERT_EQ(rows.size(), files.size());
            auto shown = [](const QModelIndex &row, int column) { return row.siblingAtColumn(column).data().toString(); };
            EXPECT_EQ(shown(rows[0], 1), language.one);
            EXPECT_EQ(shown(rows[1], 1), language.three);
            EXPECT_EQ(shown(rows[2], 1), language.twentyOne);
            EXPECT_EQ(shown(rows[3], 1), language.small);
            EXPECT_EQ(shown(rows[4], 1), language.large);
            for (const QModelIndex &row : rows) {
                EXPECT_EQ(shown(row, 2), language.type);
                EXPECT_EQ(shown(row, 3), language.date);
            }
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            const QAbstractItemModel *model = view->model();
            QModelIndex folder;
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                if (const QModelIndex row = model->index(r, 0, view->rootIndex()); row.data().toString() == "folder")
                    folder = row;
            ASSERT_TRUE(folder.isValid()) << "the folder is not listed";
            EXPECT_EQ(shown(folder, 2), language.folder);
            EXPECT_EQ(shown(folder, 1), "") << "a folder has no size shown";
        });
        EXPECT_TRUE(looked);
    }
    // The default locale is the language only while a dialog is open.
    EXPECT_EQ(QLocale(), QLocale::system());
}

} // namespace
} // namespace brenlow::test
