#pragma once
// A process and its descendants as /proc shows them (Linux): the web
// engine's helper processes, their memory and their CPU time. For the tests
// and benchmarks that check what a page leaves running.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

#include <unistd.h>

namespace brenlow::test {

// The parent of a process, or -1 when it is gone.
inline qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

// The process `root` and every process below it.
inline QList<qint64> processTree(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        if (const qint64 parent = parentOf(pid); parent >= 0)
            children[parent].append(pid);
    }
    QList<qint64> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree[i]);
    return tree;
}

inline QByteArray commandLine(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().replace('\0', ' ') : QByteArray();
}

// The web engine's renderer processes below `root`: those started as
// renderers, and those forked by its zygote (which keep the zygote's command line).
inline QList<qint64> webRenderers(qint64 root)
{
    QList<qint64> found;
    const QList<qint64> tree = processTree(root);
    for (qsizetype i = 1; i < tree.size(); ++i) {
        const QByteArray command = commandLine(tree[i]);
        if (command.contains("--type=renderer") ||
            (command.contains("--type=zygote") && commandLine(parentOf(tree[i])).contains("--type=zygote")))
            found.append(tree[i]);
    }
    return found;
}

// User + system CPU time of the processes (all their threads), in seconds.
inline double cpuSeconds(const QList<qint64> &pids)
{
    double ticks = 0;
    for (qint64 pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // utime and stime: the 14th and 15th fields.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields[11].toDouble() + fields[12].toDouble();
    }
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// Resident memory of the processes, in MB.
inline double rssMb(const QList<qint64> &pids)
{
    double kb = 0;
    for (qint64 pid : pids) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                kb += line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return kb / 1024.0;
}

} // namespace brenlow::test
