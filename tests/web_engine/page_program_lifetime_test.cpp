// The page program on the real engine is its client's alone: it ends by itself within a second of
// "quit", of the end of its input and of its client's death, and its engine after it; no engine process
// holds its channels, none of the client's descriptors reach it, and the client's engine variables
// do not.
#include "ending_watch.h"
#include "real_engine.h"

#include "modules/web_engine/interface/web_page_protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QWidget>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace page_program_lifetime_test {

using namespace kestrin::testing;

// The program promises to end within a second of being told, up to its exit: held on the time it
// waited (ending_watch.h), which a loaded machine does not stretch.
constexpr double kEndingMs = kestrin::web_page::kWebPageEndingMs;

// The "ended" event among events, or an empty object.
QJsonObject endedEvent(const QByteArray &events)
{
    for (const QByteArray &line : events.split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(QStringLiteral("event")).toString() == QLatin1String("ended"))
            return event;
    }
    return {};
}

// The program's last word names what ended it, and it ended within its second: it waited less than
// that, and its own work, which the sanitizers make several times dearer, stayed within twice that.
void expectEndedInTime(const QByteArray &events, const char *cause, const EndingWatch &ending, double waitedMs)
{
    EXPECT_EQ(endedEvent(events).value(QStringLiteral("cause")).toString().toStdString(), cause) << events.toStdString();
    EXPECT_GE(waitedMs, 0) << "the program did not end, or its counts could not be read";
    EXPECT_LT(waitedMs, kEndingMs) << events.toStdString();
    EXPECT_LT(ending.workedMs(), 2 * kEndingMs) << events.toStdString();
}

// The watch counts what a program waited for apart from what it worked: a child that sleeps has
// waited its sleep, one that keeps a processor busy as long has worked it and waited (almost)
// nothing, however loaded the machine is.
TEST(EndingWatchCounts, ASleepIsWaitingAndWorkIsNot)
{
    constexpr long long kChildMs = 400;
    for (const bool sleeps : {true, false}) {
        SCOPED_TRACE(sleeps ? "sleeps" : "works");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char started = 0;
            (void)!::read(go[0], &started, 1);  // the watch has begun: all of the sleep is in it
            if (sleeps) {
                const timespec pause = {0, kChildMs * 1000000L};
                ::nanosleep(&pause, nullptr);
            } else {
                // Busy for kChildMs of its own processor time, however long the machine makes that.
                timespec used = {};
                do
                    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
                while (used.tv_sec * 1000LL + used.tv_nsec / 1000000 < kChildMs);
            }
            ::_exit(0);
        }
        ::close(go[0]);
        EndingWatch ending(child);
        (void)!::write(go[1], "g", 1);
        ::close(go[1]);
        const double waitedMs = ending.waitedMs(kWaitCeilingMs);
        ::waitpid(child, nullptr, 0);
        if (sleeps) {
            EXPECT_GE(waitedMs, kChildMs - 20);
            EXPECT_LT(waitedMs, kEngineMs);
        } else {
            EXPECT_GE(ending.workedMs(), kChildMs - 20);
            // The child read the go word at once, or was ready to but waited for a processor.
            EXPECT_LT(waitedMs, kChildMs / 2);
        }
    }
}

// The program driven directly, its view in a native window of this process.
class DirectProgram : public ::testing::Test
{
protected:
    QProcess program;
    QWidget host;

    ~DirectProgram() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    QByteArray events;

    // Started, ready, and its view embedded in host.
    void startEmbedded()
    {
        events.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : testEngineEnvironment())
            environment.insert(name, value);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(platformPageProgram());
        ASSERT_TRUE(waitFor([&] {
            events += program.readAll();
            return events.contains("\"event\":\"ready\"");
        }, kEngineMs)) << events.toStdString();
        host.setAttribute(Qt::WA_NativeWindow);
        host.resize(400, 300);
        host.show();
        program.write(QByteArrayLiteral(R"({"op":"init","window":)") + QByteArray::number(quint64(host.winId())) +
                      R"(,"width":400,"height":300,"origin":"http://127.0.0.1:1"})" + '\n');
    }
};

TEST_F(DirectProgram, ItEndsByItselfAtQuitAndAtTheEndOfItsInput)
{
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        startEmbedded();
        PageProcesses processes;
        EVENTUALLY_TRUE(!(processes = pageProcesses()).engine.isEmpty(), kEngineMs);
        // The watch runs no event loop, so what is told reaches the program first.
        if (quit)
            program.write(QByteArrayLiteral("{\"op\":\"quit\"}\n"));
        EndingWatch ending(pid_t(program.processId()));
        while (program.bytesToWrite() > 0)
            ASSERT_TRUE(program.waitForBytesWritten(kEngineMs));
        if (!quit)
            program.closeWriteChannel();
        // Nothing here ends it: it goes by itself.
        const double waitedMs = ending.waitedMs(kWaitCeilingMs);
        EVENTUALLY_TRUE(program.state() == QProcess::NotRunning, kWaitCeilingMs);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        events += program.readAll();
        expectEndedInTime(events, quit ? "quit" : "endOfInput", ending, waitedMs);
        // Its engine's processes end after it, by the one ceiling of every wait: their threads' work
        // of ending, which a loaded machine stretches, cannot be told from waiting.
        EVENTUALLY_TRUE(allEnded(processes), kWaitCeilingMs);
    }
}

// Run by the next test in a process of its own: a client that starts a page program, embeds its
// view, names the program and waits to be killed.
TEST(StandInClient, DISABLED_OpensAPageAndWaits)
{
    auto browser = createPageProgramBrowser(platformPageProgram(), testPageProgramOptions());
    bool answered = false;
    [](kestrin::finance::tax_filing::EmbeddedBrowserPtr browser, bool *answered) -> QCoro::Task<> {
        co_await browser->runtimeVersion();
        co_await browser->initialize(QStringLiteral("http://127.0.0.1:1"));
        *answered = true;
    }(browser, &answered);
    EVENTUALLY_TRUE(answered, kEngineMs);
    browser->view()->resize(400, 300);
    browser->view()->show();
    EVENTUALLY_TRUE(!pageProcesses().engine.isEmpty(), kEngineMs);
    std::printf("\npage program %d\n", int(pageProcesses().program));
    std::fflush(stdout);
    QEventLoop().exec();
}

// The pipes between client and program (its commands and its events), opened anew through the
// program's descriptors, so that they stay open when the client dies: then only the parent-death
// signal can tell the program its client is gone. events is the one the program writes to.
struct HeldChannels
{
    QList<int> held;
    int events = -1;

    ~HeldChannels()
    {
        for (const int fd : held)
            ::close(fd);
    }
};

void holdChannels(pid_t client, pid_t program, HeldChannels &channels)
{
    const QList<QString> clients = pipesHeld(client).values();
    const QMap<int, QString> programs = pipesHeld(program);
    for (auto it = programs.cbegin(); it != programs.cend(); ++it) {
        if (it.key() <= 2 || !clients.contains(it.value()))
            continue;
        const QByteArray path = "/proc/" + QByteArray::number(program) + "/fd/" + QByteArray::number(it.key());
        // O_RDWR opens a pipe without waiting for its other end.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path.constData();
        channels.held.append(fd);
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(program).arg(it.key()));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        const QRegularExpression flags(QStringLiteral("flags:\\s*([0-7]+)"));
        if ((flags.match(QString::fromLatin1(info.readAll())).captured(1).toInt(nullptr, 8) & O_ACCMODE) == O_WRONLY)
            channels.events = fd;
    }
    ASSERT_EQ(channels.held.size(), 2);
    ASSERT_GE(channels.events, 0);
}

QByteArray readWaiting(int fd)
{
    QByteArray read;
    char buffer[65536];
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;)
        read.append(buffer, count);
    return read;
}

// While it lives, this process is the one that orphans of its children's children come to
// (a subreaper), so they stay zombies until reaped here rather than by the machine's first process.
struct OrphansHeld
{
    OrphansHeld() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~OrphansHeld() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

    static void reap(const QList<pid_t> &pids)
    {
        for (const pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
    }
};

TEST(PageProgramClient, TheProgramEndsWithItsClient)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=StandInClient.DISABLED_OpensAPageAndWaits")});
    QByteArray output;
    const QRegularExpression named(QStringLiteral("page program (\\d+)\n"));
    QRegularExpressionMatch match;
    ASSERT_TRUE(waitFor([&] {
        output += client.readAllStandardOutput();
        return (match = named.match(QString::fromUtf8(output))).hasMatch() || client.state() == QProcess::NotRunning;
    }, 2 * kEngineMs)) << output.toStdString();
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    const pid_t program = pid_t(match.captured(1).toInt());
    PageProcesses processes = pageProcesses(pid_t(client.processId()));
    ASSERT_EQ(processes.program, program);
    ASSERT_FALSE(processes.engine.isEmpty());
    HeldChannels channels;
    holdChannels(pid_t(client.processId()), program, channels);
    readWaiting(channels.events);  // what the client had not read yet

    // The orphaned program comes to this process, which leaves it a zombie until its last count is
    // read.
    OrphansHeld orphans;
    // Its input stays open and its events still have a reader: only the signal can end it.
    ::kill(pid_t(client.processId()), SIGKILL);
    client.waitForFinished();
    EndingWatch ending(program);
    const double waitedMs = ending.waitedMs(kWaitCeilingMs);
    const bool ended = waitFor([&] { return allEnded(processes); }, kWaitCeilingMs);
    for (const pid_t pid : QList<pid_t>{processes.program} + processes.engine)
        ::kill(pid, SIGKILL);  // what a failure left behind
    orphans.reap(QList<pid_t>{processes.program} + processes.engine);
    EXPECT_TRUE(ended);
    expectEndedInTime(readWaiting(channels.events), "signal", ending, waitedMs);
}

TEST_F(RealEngine, TheProgramsChannelsAreItsAloneAndTheClientsDescriptorsStayHere)
{
    // A descriptor of the client's that is not closed on exec.
    int leaky[2];
    ASSERT_EQ(::pipe(leaky), 0);
    open(QStringLiteral("tk"));
    EVENTUALLY_TRUE(view->ready() && !view->pageLoading(), kEngineMs);
    PageProcesses processes;
    EVENTUALLY_TRUE((processes = pageProcesses()).engine.size() >= 2, kEngineMs);  // zygotes and a renderer

    // The channels: the pipes this process shares with the program, leaving out the standard
    // streams both inherited from the test's runner.
    const QMap<int, QString> ours = pipesHeld(getpid());
    const QList<QString> programs = pipesHeld(processes.program).values();
    QSet<QString> channels;
    for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
        if (it.key() > 2 && programs.contains(it.value()))
            channels.insert(it.value());
    }
    EXPECT_FALSE(programs.contains(ours.value(leaky[0])));
    EXPECT_FALSE(programs.contains(ours.value(leaky[1])));
    channels.remove(ours.value(leaky[0]));
    channels.remove(ours.value(leaky[1]));
    EXPECT_EQ(channels.size(), 2);  // commands and events
    for (const pid_t engine : processes.engine) {
        for (const QString &pipe : pipesHeld(engine))
            EXPECT_FALSE(channels.contains(pipe)) << "engine process " << engine << " holds " << pipe.toStdString();
    }
    ::close(leaky[0]);
    ::close(leaky[1]);
}

TEST_F(RealEngine, TheClientsDevToolsVariableDoesNotOpenThePage)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:" + QByteArray::number(port));
    open(QStringLiteral("tk"));
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    EVENTUALLY_TRUE(view->ready() && !view->pageLoading() && requestsTo("/entry") > 0, kEngineMs);
    const pid_t program = pageProcesses().program;
    ASSERT_GT(program, 0);

    QFile environment(QStringLiteral("/proc/%1/environ").arg(program));
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
    EXPECT_FALSE(environment.readAll().contains("QTWEBENGINE_REMOTE_DEBUGGING"));
    // Another program of the run may have taken the free port since: only a listener held by the
    // page's own processes would be its DevTools.
    const QSet<QString> listeners = tcpListenersOn(port);
    QList<pid_t> pageSide = pageProcesses().engine;
    pageSide.append(program);
    for (const pid_t pid : pageSide)
        for (const QString &socket : descriptorsHeld(pid, "socket:["))
            EXPECT_FALSE(listeners.contains(socket)) << "process " << pid << " listens on port " << port;
}

}  // namespace page_program_lifetime_test
