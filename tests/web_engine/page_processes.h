// The page program and the engine's processes under it, read from /proc: who they are, whether
// they still run, and which pipes they hold.
#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QSet>

#include <sys/types.h>
#include <unistd.h>

namespace kestrin::testing {

struct PageProcesses
{
    pid_t program = 0;
    QList<pid_t> engine;  // renderers and zygotes
};

struct ProcessEntry
{
    pid_t parent = 0;
    char state = '?';
    QByteArray command;
};

inline QMap<pid_t, ProcessEntry> processTable()
{
    QMap<pid_t, ProcessEntry> table;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!status.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = status.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2)
            continue;
        table[pid] = ProcessEntry{pid_t(fields.at(1).toInt()), fields.at(0).isEmpty() ? '?' : fields.at(0).at(0),
                                  command.readAll().replace('\0', ' ')};
    }
    return table;
}

// The page program started by client, and the engine's processes under it.
inline PageProcesses pageProcesses(pid_t client = getpid())
{
    const QMap<pid_t, ProcessEntry> table = processTable();
    PageProcesses found;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it->parent == client && it->state != 'Z' && it->command.contains("kestrin_web_page"))
            found.program = it.key();
    }
    for (auto it = table.cbegin(); found.program && it != table.cend(); ++it) {
        for (pid_t ancestor = it->parent; ancestor > 1; ancestor = table.value(ancestor).parent) {
            if (ancestor == found.program && it->state != 'Z' && it->command.contains("QtWebEngineProcess")) {
                found.engine.append(it.key());
                break;
            }
        }
    }
    return found;
}

// Ended: gone, or a zombie nobody has reaped yet.
inline bool processEnded(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray stat = status.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

inline bool allEnded(const PageProcesses &processes)
{
    if (processes.program && !processEnded(processes.program))
        return false;
    for (const pid_t pid : processes.engine) {
        if (!processEnded(pid))
            return false;
    }
    return true;
}

// The pipes ("pipe:[inode]") a process holds, by descriptor.
// The descriptors of pid whose link starts with kind ("pipe:[", "socket:["), by number.
inline QMap<int, QString> descriptorsHeld(pid_t pid, const QByteArray &kind)
{
    QMap<int, QString> held;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[256];
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (length > 0 && QByteArray(target, length).startsWith(kind))
            held.insert(fd.toInt(), QString::fromLatin1(target, length));
    }
    return held;
}

inline QMap<int, QString> pipesHeld(pid_t pid)
{
    return descriptorsHeld(pid, "pipe:[");
}

// The sockets listening on TCP port of the machine, as their descriptor links read ("socket:[inode]").
inline QSet<QString> tcpListenersOn(quint16 port)
{
    QSet<QString> sockets;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();  // the heading
        while (!file.atEnd()) {
            // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10 || fields[3] != "0A")  // 0A: listening
                continue;
            bool ok = false;
            if (fields[1].split(':').value(1).toUShort(&ok, 16) == port && ok)
                sockets.insert(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(fields[9])));
        }
    }
    return sockets;
}

}  // namespace kestrin::testing
