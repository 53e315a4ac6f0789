// Renders the still image of each navigation tile from the first frame of its
// animation: render_stills ASSETS_DIR writes ASSETS_DIR/lottie/images/<WORD>.png.

#include "settings/files/AssetBundle.h"
#include "shell/widgets/LottieButton.h"

#include "core/Registry.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

using namespace brenlow;

// Exits with 2 when no directory is given, 1 when at least one word failed and 0 when all seven
// stills were saved.
int main(int argc, char **argv)
{
    // Built before argc is tested because Qt removes the options it recognises from argc and argv,
    // so argv[1] is the first argument left over.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_stills ASSETS_PARENT_DIR\n");
        return 2;
    }
    Registry registry;
    Registry::create<AssetBundle>(QString::fromLocal8Bit(argv[1]));
    const char *words[] = {"ART", "CODING", "CONTROL", "DATALOGGING", "ENGINEERING", "SCIENCE", "SENSING"};
    int failures = 0;
    for (const char *word : words) {
        const QString asset = QStringLiteral("assets/lottie/%1.json").arg(QLatin1String(word));
        const QImage still = LottieButton::renderStill(asset, QSize(600, 800));
        const QString out = AssetBundle::path(LottieButton::fallbackImagePath(asset));
        // QImage::save creates no missing folders, so an absent output directory counts as a
        // failure here; the loop still tries the remaining words.
        if (still.isNull() || !still.save(out)) {
            std::fprintf(stderr, "cannot render %s\n", word);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
