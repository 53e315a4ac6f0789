/*
 * Starts the offscreen application and core that screen benchmarks run in, and reads the CPU time
 * and memory they report. Benchmarks call startApplication before creating widgets, and have a
 * Registry in place before registerScreensCore fills it. The memory readers parse Linux's /proc
 * and give 0 when the file cannot be opened.
 */
#include "BenchSupport.h"

#include "settings/files/AssetBundle.h"
#include "support/AppCore.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>

#include <unistd.h>

#include <ctime>

namespace brenlow::bench {

void startApplication(const char *name)
{
    QLoggingCategory::setFilterRules(QStringLiteral("brenlow.*=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv, so they must outlive this call; the static
    // app is built once, with the first caller's name.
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

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 25600 pages of 4096 bytes give 100 MB.
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line's figure is in kB, so 204800 gives 200.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace brenlow::bench
