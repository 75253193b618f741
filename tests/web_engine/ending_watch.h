// How long a program waited while it ended: from a moment the test marks to the moment the program
// is gone, the time that passed less the time its threads ran or were ready to run but waited for a
// processor. Those are the kernel's counts (/proc/<pid>/task/<tid>/schedstat), the main thread's
// still readable while the ended program is a zombie. What remains is time it spent waiting on
// purpose (a timer, a sleep, another process), which neither the machine's load nor the sanitizers
// stretch, so a promise to end within a second can be held on a busy machine, up to the program's
// very exit. Its other threads' counts forgive the main thread's wait for their work (an engine
// joining its threads as it shuts down), not a wait they share: a sleeping thread counts nothing.
#pragma once

#include "page_processes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

#include <ctime>

#include <sys/types.h>

namespace kestrin::testing {

class EndingWatch
{
public:
    // Marks now as the moment program was told to end.
    explicit EndingWatch(pid_t program) : program(program), start(read(program)), last(start)
    {
        readOtherThreads(true);
    }

    // Polls until the program has ended, without running the event loop (so a QProcess of the test
    // does not reap the program before its last count is read), and returns the ms it waited; -1 when
    // it had not ended within ceilingMs on the test's clock, or its counts could not be read.
    double waitedMs(int ceilingMs)
    {
        if (!start.read)
            return -1;
        const long long deadline = start.at + (long long)(ceilingMs) * 1000000LL;
        for (;;) {
            const long long sampledAt = now();
            readOtherThreads(false);
            const Counts counts = read(program);
            if (counts.read && counts.ended) {
                // Exact counts: the only slack is how late this poll saw the end.
                workedNs = counts.running - start.running;
                return waited(counts.at - start.at - ran(counts) - (counts.at - last.at));
            }
            if (!counts.read) {
                // Reaped since the last poll: what ran in between, and how late this poll is, are
                // each at most the time since that poll.
                workedNs = last.running - start.running;
                return waited(sampledAt - start.at - ran(last) - 2 * (sampledAt - last.at));
            }
            last = counts;
            if (sampledAt > deadline)
                return -1;
            const timespec pause = {0, kPollNs};
            ::nanosleep(&pause, nullptr);
        }
    }

    // The processor time its main thread spent ending, as far as it was read (after waitedMs).
    double workedMs() const { return double(workedNs) / 1e6; }

private:
    static constexpr long kPollNs = 2000000;

    struct Counts
    {
        bool read = false;
        bool ended = false;  // a zombie
        long long at = 0;    // CLOCK_MONOTONIC, ns
        long long running = 0;
        long long ready = 0;
    };

    pid_t program;
    Counts start;
    Counts last;
    long long workedNs = 0;

    // Each other thread's running and ready time: when first seen (0 for one started since the
    // mark), and when last seen. One that ended between two polls loses at most what it did between them.
    QHash<pid_t, long long> othersFirst;
    QHash<pid_t, long long> othersLast;

    long long ran(const Counts &counts) const
    {
        long long others = 0;
        for (auto it = othersLast.cbegin(); it != othersLast.cend(); ++it)
            others += it.value() - othersFirst.value(it.key());
        return counts.running - start.running + counts.ready - start.ready + others;
    }

    void readOtherThreads(bool atMark)
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(program));
        for (const QString &name : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const pid_t thread = pid_t(name.toInt());
            if (thread == program)
                continue;
            QFile schedstat(tasks.filePath(name) + QStringLiteral("/schedstat"));
            if (!schedstat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = schedstat.readAll().trimmed().split(' ');
            const long long counted = fields.value(0).toLongLong() + fields.value(1).toLongLong();
            if (!othersFirst.contains(thread))
                othersFirst.insert(thread, atMark ? counted : 0);
            othersLast.insert(thread, counted);
        }
    }

    // The slack forgiven may exceed what was left: then it waited nothing.
    static double waited(long long ns) { return ns > 0 ? double(ns) / 1e6 : 0.0; }

    static long long now()
    {
        timespec clock = {};
        ::clock_gettime(CLOCK_MONOTONIC, &clock);
        return (long long)(clock.tv_sec) * 1000000000LL + clock.tv_nsec;
    }

    // The state first: once it reads ended, the counts read after it are the last ones.
    static Counts read(pid_t pid)
    {
        Counts counts;
        const bool ended = processEnded(pid);
        QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(pid));
        if (!schedstat.open(QIODevice::ReadOnly))
            return counts;  // gone
        counts.at = now();
        const QList<QByteArray> fields = schedstat.readAll().trimmed().split(' ');
        bool runningRead = false;
        bool readyRead = false;
        counts.running = fields.value(0).toLongLong(&runningRead);
        counts.ready = fields.value(1).toLongLong(&readyRead);
        counts.ended = ended;
        counts.read = runningRead && readyRead;
        return counts;
    }
};

}  // namespace kestrin::testing
