// KestrinUpdater as a real process: a fake client and a fake installer script that records its
// arguments. KestrinUpdaterShortWaits is the same program with 1.5 s waits for client and installer,
// for the tests of those limits; every other run has the program's own waits, so a slow machine
// never runs into them.
#include "updater/updater_run.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <unistd.h>

namespace {

// An unset variable and an empty one count the same: the programs are then looked for beside this
// test program.
QString binDir()
{
    const QString fromHarness = qEnvironmentVariable("KESTRIN_TEST_BIN_DIR");
    return fromHarness.isEmpty() ? QCoreApplication::applicationDirPath() : fromHarness;
}

QString program(const char *name)
{
    return QDir(binDir()).filePath(QString::fromLatin1(name));
}

// A failed ASSERT_TRUE here returns from this helper alone; the caller goes on, with the failure
// recorded.
void writeScript(const QString &path, const QString &body)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(("#!/bin/sh\n" + body).toUtf8());
    // Closed before anyone runs the script: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Each test works in a temporary folder of its own, with a release folder for the installer
// script, the state record, the log and a client script. run() starts the updater there and waits
// for it; the scripts leave files behind (installer-args.txt, installer-ran-as.txt,
// client-restarted), and the checks read these and the log. The record holds the installer's size
// and hash, so a test that rewrites the installer must call writeState afterwards, unless it wants
// the mismatch.
class UpdaterProcess : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs on a
        // half-built folder.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFileInfo(program("KestrinUpdater")).isExecutable()) << "build KestrinUpdater first";
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        installer = path("release/KestrinSetup-2.0.0-x64");
        QDir(dir.path()).mkpath(QStringLiteral("release"));
        state = path("pending-update.json");
        log = path("release/update-2.log");
        client = path("client.sh");
        // This script stands in for the restarted client; the empty file it touches is the proof
        // that it was started.
        writeScript(client, QStringLiteral("touch '%1'\n").arg(path("client-restarted")));
        // The order counts: writeState reads the installer's bytes from disk to record them.
        writeInstaller(0);
        writeState(installer);
    }

    void TearDown() override
    {
        // Some tests leave a 30 s client or a waiting updater behind. Waiting after the kill lets
        // the process end before its object is deleted. Processes that the updater itself started
        // are not in this list.
        for (QProcess *process : started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QString path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }
    QString path(const char *relative) const { return path(QString::fromLatin1(relative)); }

    // Records its arguments one per line and the file it runs as with the modes of that file and its
    // folder, waits, ends with the given code.
    void writeInstaller(int exitCode, int sleepSeconds = 0)
    {
        // arg() replaces a % followed by a digit, so the %s of printf and the %a of stat reach the
        // script untouched. Both records are written before the sleep, which lets a test read them
        // while the installer is still running.
        writeScript(installer, QStringLiteral("printf '%s\\n' \"$@\" > '%1'\n"
                                              "printf '%s\\n' \"$0\" \"$(stat -c %a \"$0\")\" "
                                              "\"$(stat -c %a \"$(dirname \"$0\")\")\" > '%2'\n"
                                              "sleep %3\nexit %4\n")
                                   .arg(path("installer-args.txt"))
                                   .arg(path("installer-ran-as.txt"))
                                   .arg(sleepSeconds)
                                   .arg(exitCode));
    }

    // Size and hash come from the installer as it is on disk now, whatever path is passed in. A
    // test can therefore record a wrong path next to a matching hash.
    void writeState(const QString &recordedInstaller)
    {
        QFile file(installer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        nlohmann::ordered_json record;
        record["release"] = {{"platform", "linux-x64"},
                             {"version", "2.0.0"},
                             {"buildNumber", 2},
                             {"fileSize", content.size()},
                             {"sha256", QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().toStdString()}};
        record["installerPath"] = recordedInstaller.toStdString();
        record["installOnNextStart"] = false;
        QFile out(state);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(record.dump()));
    }

    // Returns without waiting for the start. The process belongs to the started list until
    // TearDown deletes it, so callers must not delete it.
    QProcess *startProcess(const QString &programPath, const QStringList &arguments)
    {
        auto *process = new QProcess;
        // Setting an environment replaces the inherited one as a whole, so it begins as a copy of
        // this program's own, which keeps PATH for finding sleep and the tools the scripts use.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The single-updater lock of this "session" lives here, apart from other test runs.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(dir.path());
        process->start(programPath, arguments);
        started.push_back(process);
        return process;
    }

    QProcess *startClient(const QString &seconds)
    {
        QProcess *sleeper = startProcess(QStringLiteral("sleep"), {seconds});
        // Callers read processId() next, and that is 0 until the process has started.
        EXPECT_TRUE(sleeper->waitForStarted());
        return sleeper;
    }

    // The --state pair stays last: the test without a record removes it with two removeLast()
    // calls.
    QStringList fullArguments(const QString &pid) const
    {
        return {QStringLiteral("--pid"), pid,    QStringLiteral("--installer"), installer, QStringLiteral("--app"),
                client,                  QStringLiteral("--log"),  log,        QStringLiteral("--state"), state};
    }

    // The checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. If the updater outlasts the 30 s, the failure is recorded, the returned code means
    // nothing, and TearDown kills the process.
    int run(const char *name, const QStringList &arguments)
    {
        QProcess *updater = startProcess(program(name), arguments);
        EXPECT_TRUE(updater->waitForFinished(30000));
        EXPECT_EQ(updater->exitStatus(), QProcess::NormalExit);
        return updater->exitCode();
    }

    // The log's messages without their time stamps; every line must carry one.
    QStringList logMessages() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        // The pattern demands the "\r" that splitting at "\n" leaves in place. A line such as
        // "2026-08-10T03:31:04Z Client process exited.\r" yields "Client process exited.".
        static const QRegularExpression line(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z (.*)\r$"));
        QStringList messages;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // The last line's "\n" leaves one empty piece at the end, which is no message. An
            // empty line anywhere else still goes through the match and fails it.
            if (i == lines.size() - 1 && lines[i].isEmpty())
                break;
            const auto match = line.match(lines[i]);
            EXPECT_TRUE(match.hasMatch()) << lines[i].toStdString();
            messages << match.captured(1);
        }
        return messages;
    }

    QStringList installerArguments() const { return linesOf(path("installer-args.txt")); }
    // The path the installer ran as, its mode and its folder's mode.
    QStringList installerRanAs() const { return linesOf(path("installer-ran-as.txt")); }

    // A missing file gives an empty list, which is how the tests see that the installer did not
    // run. Empty lines are dropped, so an empty argument passed to the installer would not show up
    // here.
    static QStringList linesOf(const QString &filePath)
    {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Everything in the installer's folder but the updater's logs, hidden entries included.
    QStringList releaseFolderEntries() const
    {
        QStringList entries = QDir(path("release")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Removes both update-2.log and the installer's own update-2.log.inno.log, should they
        // exist, so that the list can be compared with the installer alone.
        entries.removeIf([](const QString &name) { return name.startsWith(QStringLiteral("update-")); });
        return entries;
    }

    // The script may still be on its way to its touch when the updater has ended, so one look
    // could miss the file. A negative answer takes the full five seconds; tests that expect no
    // restart look at the file directly instead.
    bool clientRestarted() const
    {
        return kestrin::testing::waitFor([this] { return QFile::exists(path("client-restarted")); }, 5000);
    }

    // Deleted with the fixture, after TearDown has ended the processes that have it as their
    // working folder.
    QTemporaryDir dir;
    QString installer, state, log, client;
    std::vector<QProcess *> started;
};

TEST_F(UpdaterProcess, WithoutArgumentsExitsWith87AndLogsNothing)
{
    EXPECT_EQ(run("KestrinUpdater", {}), 87);
    EXPECT_FALSE(QFile::exists(log));
    // The updater's working folder is this one, so a log written under some default relative name
    // would turn up here.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files).isEmpty());
}

TEST_F(UpdaterProcess, MissingRequiredArgumentIsLogged)
{
    // --pid and --app are left out. The log path has to be honoured all the same, or the reason
    // for the refusal would be lost.
    EXPECT_EQ(run("KestrinUpdater", {QStringLiteral("--installer"), installer, QStringLiteral("--log"), log}), 87);
    EXPECT_EQ(logMessages(), (QStringList{"Kestrin updater started.", "Required updater arguments are missing.",
                                          "Updater result code 87."}));
}

TEST_F(UpdaterProcess, InstallsSilentlyCleansUpAndRestartsTheClient)
{
    // The client lives long enough for the updater to find it running and wait for it: the log
    // must say "exited", not "already exited" as it does for a client that was gone from the
    // start.
    QProcess *clientProcess = startClient(QStringLiteral("0.4"));
    const QString pid = QString::number(clientProcess->processId());

    EXPECT_EQ(run("KestrinUpdater", fullArguments(pid)), 0);

    EXPECT_EQ(installerArguments(), (QStringList{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                                                 "/LOG=" + log + ".inno.log"}));
    // What ran is a copy in a new folder beside the installer that only this user can enter; both
    // are gone afterwards.
    const QStringList ranAs = installerRanAs();
    // Three lines are expected: path, file mode, folder mode. The count is fatal because the lines
    // are indexed below.
    ASSERT_EQ(ranAs.size(), 3);
    const QFileInfo copy(ranAs[0]);
    EXPECT_NE(copy.absoluteFilePath(), QFileInfo(installer).absoluteFilePath());
    EXPECT_EQ(copy.fileName(), QFileInfo(installer).fileName());
    // The copy's folder is one level below the installer's: taking the parent of that folder must
    // lead back to the release folder.
    EXPECT_EQ(QFileInfo(copy.absolutePath()).absolutePath(), QFileInfo(installer).absolutePath());
    // stat prints the mode in octal: 700 gives the owner all rights, and group and others none.
    // The first is the file's mode, the second its folder's.
    EXPECT_EQ(ranAs[1], "700");
    EXPECT_EQ(ranAs[2], "700");
    EXPECT_FALSE(QFileInfo::exists(copy.absolutePath()));

    EXPECT_FALSE(QFile::exists(installer));
    EXPECT_FALSE(QFile::exists(state));
    EXPECT_TRUE(clientRestarted());
    // Comparing the whole list fixes the order of the steps too: the installer starts after the
    // client's exit, and the restart follows the installer's success.
    EXPECT_EQ(logMessages(), (QStringList{"Kestrin updater started.", "Client process exited.", "Starting the installer.",
                                          "Installer completed successfully.", "Kestrin restarted.",
                                          "Updater result code 0."}));
}

TEST_F(UpdaterProcess, PidWithoutDigitsMeansTheClientIsGone)
{
    EXPECT_EQ(run("KestrinUpdater", fullArguments(QStringLiteral("abc"))), 0);
    // value(1) is the second message, after the start line; with a shorter log it gives an empty
    // string, and the check fails without reading out of range.
    EXPECT_EQ(logMessages().value(1), QStringLiteral("Client process already exited."));
    EXPECT_FALSE(installerArguments().isEmpty());
}

TEST_F(UpdaterProcess, FailedInstallerKeepsTheFilesAndRestartsTheOldClient)
{
    writeInstaller(3);
    // The script has changed, so its record must be renewed; otherwise the run would end as a
    // mismatch and never reach the exit code 3. Pid 0 lets the updater go on without a client to
    // wait for.
    writeState(installer);

    EXPECT_EQ(run("KestrinUpdater", fullArguments(QStringLiteral("0"))), 3);

    EXPECT_TRUE(QFile::exists(installer));
    EXPECT_TRUE(QFile::exists(state));
    EXPECT_EQ(releaseFolderEntries(), QStringList{QFileInfo(installer).fileName()}); // the copy is gone
    EXPECT_TRUE(clientRestarted());
    EXPECT_TRUE(logMessages().contains(QStringLiteral("Installer failed; restarting the existing client.")));
    EXPECT_EQ(logMessages().last(), QStringLiteral("Updater result code 3."));
}

TEST_F(UpdaterProcess, InstallerThatDoesNotMatchItsRecordNeverRuns)
{
    // prepare spoils one thing and returns the arguments for the run, so a case can change the
    // command line as well as the files.
    struct Tamper {
        const char *name;
        std::function<QStringList(UpdaterProcess &)> prepare;
    };
    const std::vector<Tamper> cases{
        {"swapped after download", [](UpdaterProcess &t) {
             // The new script differs in one digit, "sleep 1" for "sleep 0", and so has the same
             // length. The recorded size still fits, and the hash alone gives the change away.
             t.writeInstaller(0, 1); // same kind of script, other bytes
             return t.fullArguments(QStringLiteral("0"));
         }},
        {"record names another file", [](UpdaterProcess &t) {
             // The size and hash recorded here are still those of the real installer; the path is
             // the one thing that differs.
             t.writeState(t.path("release/other-setup"));
             return t.fullArguments(QStringLiteral("0"));
         }},
        {"no record to check against", [](UpdaterProcess &t) {
             QStringList arguments = t.fullArguments(QStringLiteral("0"));
             // Takes off the state file's path, then the --state key before it. The record still
             // lies on disk, but the updater is not told of it.
             arguments.removeLast();
             arguments.removeLast();
             return arguments;
         }},
    };
    for (const Tamper &tamper : cases) {
        SCOPED_TRACE(tamper.name);
        // The previous case ended with the installer deleted and the client restarted. A
        // client-restarted file left over would satisfy this case's check, and old log lines would
        // mix with the new ones.
        writeInstaller(0);
        writeState(installer);
        QFile::remove(path("client-restarted"));
        QFile::remove(log);
        const QStringList arguments = tamper.prepare(*this);

        EXPECT_EQ(run("KestrinUpdater", arguments), int(kestrin::updater::kResultInstallerMismatch));

        EXPECT_TRUE(installerArguments().isEmpty()) << "the installer ran";
        // Unlike an installer that ran and failed, one that does not match is removed, along with
        // any copy made of it.
        EXPECT_FALSE(QFile::exists(installer));
        EXPECT_TRUE(releaseFolderEntries().isEmpty()) << "a copy was left behind";
        EXPECT_TRUE(clientRestarted());
        const QStringList messages = logMessages();
        EXPECT_FALSE(messages.contains(QStringLiteral("Starting the installer.")));
        EXPECT_TRUE(messages.contains(
            QStringLiteral("Installer does not match the downloaded release; it was not run and has been removed.")));
    }
}

TEST_F(UpdaterProcess, EachFailureBeforeTheInstallerRunsHasItsOwnCode)
{
    // code is compared with both the exit status and the logged result, so it must be one that the
    // exit status carries unchanged, at most 255. installerKept speaks for the state record too:
    // the two are kept or removed together.
    struct Case {
        const char *name;
        std::function<void(UpdaterProcess &)> prepare;
        int code;
        QString message;
        bool installerKept;
    };
    const std::vector<Case> cases{
        {"installer differs from its record",
         [](UpdaterProcess &t) { t.writeInstaller(0, 1); },
         int(kestrin::updater::kResultInstallerMismatch),
         "Installer does not match the downloaded release; it was not run and has been removed.", false},
        {"installer the system cannot start",
         [](UpdaterProcess &t) {
             // Truncating keeps the file's mode, so it is still executable and the attempt to
             // start it is really made. Without a "#!" line or a program format the system answers
             // ENOEXEC.
             QFile file(t.installer);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not a program");
             file.close();
             // The record is renewed for the new bytes, so the comparison passes and the failure
             // comes from starting the file.
             t.writeState(t.installer);
         },
         ENOEXEC, "Unable to start the installer.", true},
        {"no private folder beside the installer",
         [](UpdaterProcess &t) {
             QFile::setPermissions(t.path("release"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         int(kestrin::updater::kResultInstallerNotCopied),
         "Unable to copy the installer into a private folder; it was not run.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (::geteuid() == 0 && c.code == int(kestrin::updater::kResultInstallerNotCopied))
            continue; // folder permissions do not bind root
        QFile::setPermissions(path("release"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeInstaller(0);
        writeState(installer);
        QFile::remove(path("client-restarted"));
        QFile::remove(log);
        // Comes last, so that it spoils a set of files that is otherwise good. The mismatch case
        // rewrites the script without renewing the record, which still holds the hash of the one
        // before.
        c.prepare(*this);

        EXPECT_EQ(run("KestrinUpdater", fullArguments(QStringLiteral("0"))), c.code);

        // Write permission has to return before the fixture deletes its folder, as entries cannot
        // be removed from a folder without it.
        QFile::setPermissions(path("release"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(installerArguments().isEmpty()) << "the installer ran";
        EXPECT_TRUE(logMessages().contains(c.message));
        EXPECT_EQ(logMessages().last(), QStringLiteral("Updater result code %1.").arg(c.code));
        EXPECT_EQ(QFile::exists(installer), c.installerKept);
        EXPECT_EQ(QFile::exists(state), c.installerKept);
        EXPECT_TRUE(clientRestarted());
    }
}

TEST_F(UpdaterProcess, ClientThatDoesNotExitEndsTheRunWithTheTimeoutCode)
{
    QProcess *clientProcess = startClient(QStringLiteral("30"));

    // The client sleeps for 30 s against a limit of 1.5 s. The exit status is the mapped 124,
    // while the log below keeps the full 1460.
    EXPECT_EQ(run("KestrinUpdaterShortWaits", fullArguments(QString::number(clientProcess->processId()))), 124);

    EXPECT_EQ(logMessages(), (QStringList{"Kestrin updater started.", "Timed out waiting for the client process to exit.",
                                          "Updater result code 1460."}));
    EXPECT_TRUE(installerArguments().isEmpty());
    EXPECT_TRUE(QFile::exists(installer));
    // The old client is still running at this point, so starting another would give two.
    EXPECT_FALSE(QFile::exists(path("client-restarted")));
}

TEST_F(UpdaterProcess, InstallerStillRunningAfterItsLimitDoesNotRestartTheClient)
{
    // A sleep of 3 s outlasts the 1.5 s limit, so the updater gives up while the script is still
    // in the middle of its work.
    writeInstaller(0, 3);
    writeState(installer);

    EXPECT_EQ(run("KestrinUpdaterShortWaits", fullArguments(QStringLiteral("0"))), 124);

    const QStringList messages = logMessages();
    EXPECT_TRUE(messages.contains(QStringLiteral("Starting the installer.")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Installer is still running after the time limit; Kestrin is not restarted.")));
    EXPECT_EQ(messages.last(), QStringLiteral("Updater result code 1460."));
    EXPECT_FALSE(messages.contains(QStringLiteral("Kestrin restarted.")));
    EXPECT_TRUE(QFile::exists(installer));
    EXPECT_TRUE(QFile::exists(state));
    // The installer may not yet have written down where it runs when its limit passes.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !installerRanAs().isEmpty(); })) << "the installer never ran";
    EXPECT_TRUE(QFile::exists(installerRanAs().value(0))); // the running installer keeps its file
    kestrin::testing::waitToRuleOut(300);
    // Checked after a further pause, since a restart by mistake could come a little after the
    // updater's end.
    EXPECT_FALSE(QFile::exists(path("client-restarted")));
}

TEST_F(UpdaterProcess, SecondUpdaterExitsWith183)
{
    // The first updater keeps its lock while it waits for this client, so the client must outlive
    // all the attempts below.
    QProcess *clientProcess = startClient(QStringLiteral("30"));
    const QString clientPid = QString::number(clientProcess->processId());
    const QString secondLog = path("second.log");

    // Until the first holds the lock, a second one without required arguments ends with 87; and a
    // second one that holds the lock while a slow first starts makes that first the one refused, so
    // a first that ended is started again.
    QProcess *first = nullptr;
    int code = -1;
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        if (!first || first->state() == QProcess::NotRunning) {
            first = startProcess(program("KestrinUpdater"), fullArguments(clientPid));
            if (!first->waitForStarted())
                return false;
        }
        // The lock has to be tried before the arguments are checked, or a run without the required
        // ones could not answer 183. Here 87 means that the lock was still free, and the loop
        // tries again.
        code = run("KestrinUpdater", {QStringLiteral("--log"), secondLog});
        return code == 183;
    }));
    EXPECT_EQ(code, 183);
    QFile file(secondLog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Earlier rounds that ended with 87 may have written to the same log, so the message is
    // searched for and the log is not compared as a whole.
    EXPECT_TRUE(file.readAll().contains("Another updater process is already running."));
    // The refused updater must leave the first one undisturbed, still waiting for its client and
    // with no installer started.
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(installerArguments().isEmpty());
}

} // namespace
