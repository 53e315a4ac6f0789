// The application's block editor. Where the window system can embed another
// program's window, the web view runs in a process of its own for as long as
// the coding page is shown, and nothing of the web engine stays after it.
// Elsewhere it is the web view's module, loaded from beside the application
// library on the first visit of the coding page: loading it brings in the web
// engine, which then stays for the rest of the run (a library that has
// started its threads cannot be unloaded); the page and its processes still
// end whenever the coding page leaves.

#include "coding/screens/BlockEditor.h"
#include "coding/screens/BlockEditorProcess.h"
#include "core/Registry.h"
#include "settings/files/AssetBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcBlockEditorLoader, "brenlow.coding.blocks.loader")

namespace brenlow {

namespace {

// Stands in when the module is missing or broken: the coding page stays
// usable for Python, its block area blank, every script failing.
class MissingBlockEditor : public BlockEditor {
public:
    ~MissingBlockEditor() override { delete m_view.data(); }
    QWidget *view() override
    {
        if (!m_view)
            m_view = new QWidget;
        return m_view;
    }
    void loadPage(const QString &) override
    {
        QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
    }
    void release() override { delete m_view.data(); }
    void evaluate(const QString &, Done done) override
    {
        if (done)
            done(QVariant());
    }

private:
    QPointer<QWidget> m_view;
};

} // namespace

std::unique_ptr<BlockEditor> createBlockEditor()
{
    using Create = BlockEditor *(*)();
    const auto *bundle = Registry::find<AssetBundle>();
    const QString folder = bundle ? bundle->dataDir() : QStringLiteral(".");
    if (BlockEditorProcess::platformEmbeds()) {
        const QString program = QDir(folder).filePath(QString::fromLatin1(kBlockEditorProgramName));
        if (QFileInfo(program).isExecutable())
            return std::make_unique<BlockEditorProcess>(program, QDir(folder).filePath(QStringLiteral("assets")));
        qCWarning(lcBlockEditorLoader) << "the block editor's program is missing:" << program;
    }
    QLibrary module(QDir(folder).filePath(QString::fromLatin1(kBlockEditorModuleName)));
    // The web engine cannot be unloaded once it has started.
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (module.load()) {
        if (auto create = reinterpret_cast<Create>(module.resolve(kBlockEditorModuleEntry)))
            return std::unique_ptr<BlockEditor>(create());
    }
    qCWarning(lcBlockEditorLoader) << "cannot load the block editor:" << module.errorString();
    return std::make_unique<MissingBlockEditor>();
}

} // namespace brenlow
