// Opens arbitrary bytes as a coding file through the Files menu, as the block
// form (BRENLOW_CODING_FORM_BLOCKS) or the Python form: the reader must never
// crash or hang; a block workspace reaches the page only as JSON that reads
// back as itself, and a Python program only as the file's exact UTF-8 text,
// never a block workspace (a JSON object).

#include "FuzzCore.h"

#include "coding/CodingController.h"
#include "coding/CodingFiles.h"
#include "coding/CodingPage.h"
#include "core/JsonRead.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace brenlow;

namespace {

class Page : public CodingPage {
public:
    QCoro::Task<std::optional<QString>> workspace() override { co_return std::nullopt; }
    void loadWorkspace(const QString &json) override { loaded = json; }
    bool isShown() const override { return true; }
    std::optional<Capture> grabContentArea() override { return std::nullopt; }
    std::optional<QString> loaded;
};

struct Core : fuzz::FuzzCore {
    Core()
    {
        Registry::get<CodingController>().setCodingPage(&page);
        path = QDir::temp().filePath(QStringLiteral("coding-fuzz-%1.json").arg(::getpid()));
    }
    ~Core() { QFile::remove(path); }
    Page page;
    QString path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
#ifdef BRENLOW_CODING_FORM_BLOCKS
    constexpr auto form = CodingFiles::Form::Blocks;
#else
    constexpr auto form = CodingFiles::Form::Python;
#endif
    static Core core;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(core.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    CodingController &coding = Registry::get<CodingController>();
    core.page.loaded.reset();
    coding.pythonSource = QStringLiteral("(before)");
    const bool opened = CodingFiles::finishOpen(form, CodingFiles::Place::Local, core.path);
    core.settle();

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    const bool utf8 = !decoder.hasError();
    if (form == CodingFiles::Form::Python) {
        const bool program = utf8 && !QJsonDocument::fromJson(text.toUtf8()).isObject();
        if (opened != program || coding.pythonSource != (opened ? text : QStringLiteral("(before)")))
            std::abort();
    } else if (opened) {
        // What the page gets is JSON, and writing it again changes nothing.
        if (!core.page.loaded || CodingPage::workspaceArgument(*core.page.loaded) != core.page.loaded)
            std::abort();
    } else if (core.page.loaded) {
        std::abort();
    }
    return 0;
}
