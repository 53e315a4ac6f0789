#include "BenchSupport.h"

#include "settings/files/AssetBundle.h"
#include "support/AppCore.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QLoggingCategory>

namespace brenlow::bench {

void startApplication(const char *name)
{
    QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray program(name);
    static char *argv[] = {program.data(), nullptr};
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    test::loadStringTable();
}

ManualScheduler &registerScreensCore(DeviceLink *link)
{
    ManualScheduler &scheduler = test::registerCore(link, nullptr);
    Registry::create<AssetBundle>(test::sourceDir());
    return scheduler;
}

} // namespace brenlow::bench
