// The application library as the host loads it (the real libapp.so from the
// data folder, in a process that links none of the application's code), under
// Xvfb: the web engine stays out of the start, comes in with the coding page's
// module on the first visit, and the page's view ends when the page is left,
// the window going back to flushing its pixels directly.

#include "support/UserInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTest>
#include <QWidget>
#include <private/qwidget_p.h>

#include <unistd.h>

using namespace brenlow;

namespace {

constexpr int kTimeout = 60000;

using AppMain = QWidget *(*)(int, const char *const *);
using AppStop = void (*)();

bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

QWidget *visible(QWidget *root, const QString &name)
{
    for (auto *widget : root->findChildren<QWidget *>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

TEST(AppLibrary, LoadsTheWebEngineOnlyWithTheCodingPageAndEndsItsViewOnLeaving)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox"); // the sandbox cannot start as root
    int argc = 1;
    char name[] = "app_library_web_tests";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QLibrary library(QDir(QStringLiteral(BRENLOW_DATA_DIR)).filePath(QStringLiteral("libapp.so")));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto appMain = reinterpret_cast<AppMain>(library.resolve("brenlow_app_main"));
    auto appStop = reinterpret_cast<AppStop>(library.resolve("brenlow_app_stop"));
    ASSERT_TRUE(appMain && appStop);
    const char *arguments[] = {"app_library_web_tests"};
    QWidget window;
    QWidget *root = appMain(1, arguments);
    ASSERT_NE(root, nullptr);
    root->setParent(&window);
    window.resize(1400, 760);
    root->resize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(mapped("libQt6WebEngineCore")) << "the landing page runs without the web engine";
    EXPECT_FALSE(mapped("libblockeditor"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("LottieButton_ENGINEERING")); }, kTimeout));
    test::click(visible(root, QStringLiteral("LottieButton_ENGINEERING")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("LottieButton_CODING")); }, kTimeout));
    test::click(visible(root, QStringLiteral("LottieButton_CODING")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(root, QStringLiteral("BlockEditorView")); }, kTimeout))
        << "the block editor's page loads from the module";
    EXPECT_TRUE(mapped("libblockeditor"));
    EXPECT_TRUE(mapped("libQt6WebEngineCore"));
    EXPECT_TRUE(QWidgetPrivate::get(&window)->usesRhiFlush) << "the web view composes the window through the GPU path";

    test::click(visible(root, QStringLiteral("CodingHome")));
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            for (auto *widget : QApplication::allWidgets())
                if (widget->objectName() == QLatin1String("BlockEditorView"))
                    return false;
            return true;
        },
        kTimeout))
        << "the web view ends when the coding page is left";
    // Composing every flush of the animated landing page through the GPU path
    // costs a core without a GPU.
    EXPECT_FALSE(QWidgetPrivate::get(&window)->usesRhiFlush) << "the window flushes its pixels directly again";
    appStop();
}
