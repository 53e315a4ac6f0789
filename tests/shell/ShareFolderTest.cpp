// Where the Files menu's Share Save and Share Open start, in every mode: the
// user's Downloads folder, else Documents, else home; never the folder the
// program was started from, never a folder made on the way.

#include "ShellFixture.h"

#include "coding/screens/BlockEditor.h"

#include <QFile>

namespace brenlow::test {
namespace {

struct Mode {
    const char *route, *filesButton, *shareSave, *shareOpen;
};

const Mode kModes[] = {
    {"/DataLoggingView", "ToolbarFiles", "FilesShareSave", "FilesShareOpen"},
    {"/Control", "ControlFiles", "ControlMenuShareSave", "ControlMenuShareOpen"},
    {"/CodingView", "CodingFiles", "CodingMenuShareSave", "CodingMenuShareOpen"},
    {"/Art", "ArtFiles", "ArtMenuShareSave", "ArtMenuShareOpen"},
    {"/ComposerView", "ComposerMenu", "ComposerMenuShareSave", "ComposerMenuShareOpen"},
};

class ShareFolderTest : public ShellFixture {
protected:
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            scheduler->runDue();
            QCoreApplication::processEvents();
        }
    }

    // The folder the dialog was asked to start in after a click on the Files
    // menu's entry; empty when no dialog was asked for.
    QString folderOf(const Mode &mode, const char *entry, const QList<QStringList> &asked)
    {
        const qsizetype before = asked.size();
        const QList<QWidget *> button = visibleNamed(root.get(), QLatin1String(mode.filesButton));
        if (button.size() != 1)
            return QStringLiteral("(%1 Files buttons on %2, depth %3)")
                .arg(button.size())
                .arg(shell->router().currentRoute())
                .arg(shell->router().depth());
        click(button.first());
        settle();
        const QList<QWidget *> item = visibleNamed(root.get(), QLatin1String(entry));
        if (item.size() != 1)
            return QStringLiteral("(no entry)");
        click(item.first());
        // The coding page asks its editor for the workspace first: it answers later.
        for (int i = 0; i < 50 && asked.size() == before; ++i)
            settle();
        // A menu that stays open after its entry is closed as a user closes it.
        if (!visibleNamed(root.get(), QLatin1String(entry)).isEmpty()) {
            pressKey(root.get(), Qt::Key_Escape);
            settle();
        }
        return asked.size() > before ? asked.last().at(1) : QString();
    }
};

TEST_F(ShareFolderTest, EveryModeSharesFromDownloadsElseDocumentsElseHome)
{
    const QString downloads = temp.filePath("Downloads");
    const QString documents = locations->documentsDir;
    // No device: the pages show their Files menus at once.
    device->setDevice(QString(), QString(), QString());
    // The block page's workspace, which the coding page saves.
    blocks->answers[BlockEditor::sendJsonToHostScript()] = QStringLiteral("{}");
    startShell();
    // The program runs in a folder of its own, which no dialog may start in.
    const QString started = QDir::currentPath();
    const struct {
        const char *account;
        bool hasDownloads, hasDocuments;
        QString expected;
    } accounts[] = {
        {"with Downloads", true, true, downloads},
        {"without Downloads", false, true, documents},
        {"without Downloads or Documents", false, false, QDir::homePath()},
    };
    for (const Mode &mode : kModes) {
        SCOPED_TRACE(mode.route);
        ASSERT_TRUE(shell->router().push(QString::fromLatin1(mode.route)));
        // The coding page takes its block editor on the scheduler's next turn.
        if (QLatin1String(mode.route) == QLatin1String("/CodingView"))
            scheduler->runDue();
        settle();
        for (const auto &account : accounts) {
            SCOPED_TRACE(account.account);
            locations->downloadsDir = downloads;
            QDir(downloads).removeRecursively();
            if (account.hasDownloads)
                QDir().mkpath(downloads);
            locations->documentsDir = account.hasDocuments ? documents : temp.filePath("gone/Documents");
            EXPECT_EQ(folderOf(mode, mode.shareSave, picker->askedSave).toStdString(), account.expected.toStdString());
            EXPECT_EQ(folderOf(mode, mode.shareOpen, picker->asked).toStdString(), account.expected.toStdString());
            EXPECT_NE(account.expected, started);
            EXPECT_EQ(QFileInfo::exists(downloads), account.hasDownloads) << "a Downloads folder was made";
            EXPECT_FALSE(QFileInfo::exists(temp.filePath("gone"))) << "a Documents folder was made";
        }
        while (shell->router().depth() > 1)
            shell->router().pop();
        settle();
    }
}

} // namespace
} // namespace brenlow::test
