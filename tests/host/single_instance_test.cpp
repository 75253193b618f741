/*
 * Checks how instances sharing a name and a folder settle which one is primary, and how a later
 * one wakes it over a local socket. acquire() decides the role through a lock, startListening()
 * opens the socket on the primary, and signalPrimary() on another object leads to
 * activationRequested there. The first tests play both sides in this process, while the later ones
 * start the real program as a child and judge its exit code. Each test works in fresh temporary
 * folders, so locks and sockets do not carry over between tests.
 */
#include "host/platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using kestrin::host::platform::SingleInstance;
using Role = SingleInstance::Role;

namespace {

QString programPath()
{
    // The environment variable wins; without it the program is looked for beside the test
    // executable.
    const QString dir = qEnvironmentVariable("KESTRIN_TEST_BIN_DIR", QCoreApplication::applicationDirPath());
    return QDir(dir).filePath(QStringLiteral("Kestrin"));
}

QProcessEnvironment childEnvironment(const QString &runtimeFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces the inherited value, so the child meets only locks and sockets in the test's own
    // folder and not those of a running desktop session.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    // Lets the child start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

TEST(SingleInstance, SecondInstanceSignalsTheFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SingleInstance first(QStringLiteral("KestrinClientSingleInstance"), folder.path());
    ASSERT_EQ(first.acquire(), Role::Primary);
    ASSERT_TRUE(first.startListening());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    SingleInstance second(QStringLiteral("KestrinClientSingleInstance"), folder.path());
    EXPECT_EQ(second.acquire(), Role::Secondary);
    EXPECT_TRUE(second.signalPrimary());
    ASSERT_TRUE(activations.wait(kestrin::testing::kWaitCeilingMs));
    EXPECT_EQ(activations.count(), 1);

    // Every later start is heard too.
    EXPECT_TRUE(second.signalPrimary());
    // QSignalSpy::wait counts only signals that arrive during the wait. Polling the total also
    // passes if the second one has already been delivered.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return activations.count() == 2; }));
}

TEST(SingleInstance, LockIsReleasedWithTheFirstInstanceAndScopedByFolder)
{
    QTemporaryDir folder;
    QTemporaryDir otherUser;
    {
        SingleInstance first(QStringLiteral("K"), folder.path());
        ASSERT_EQ(first.acquire(), Role::Primary);
        // Same name but another folder: both are primary at once, so the name alone does not
        // decide.
        SingleInstance elsewhere(QStringLiteral("K"), otherUser.path());
        EXPECT_EQ(elsewhere.acquire(), Role::Primary);
    }
    // Both earlier objects are destroyed by now. Nothing released the lock explicitly, so the
    // destructor must have done it.
    SingleInstance next(QStringLiteral("K"), folder.path());
    EXPECT_EQ(next.acquire(), Role::Primary);
}

TEST(SingleInstance, ALockFileLeftByAnInstanceThatDiedHoldsNoOneBack)
{
    QTemporaryDir folder;
    // What a killed instance leaves: the file, with a process id that no longer runs.
    QFile leftover(QDir(folder.path()).filePath(QStringLiteral("K.lock")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("999999\nKestrin\nhost\n");
    leftover.close();
    SingleInstance next(QStringLiteral("K"), folder.path());
    EXPECT_EQ(next.acquire(), Role::Primary);
    // Proves that next really took the lock over the leftover file, and did not merely ignore it:
    // a further instance is now held back.
    SingleInstance later(QStringLiteral("K"), folder.path());
    EXPECT_EQ(later.acquire(), Role::Secondary);
}

TEST(SingleInstance, ListensOverALeftoverSocketFile)
{
    QTemporaryDir folder;
    // The probe never acquires the lock. It only supplies the socket's path, which must be known
    // before anyone listens, and later acts as the caller.
    SingleInstance probe(QStringLiteral("K"), folder.path());
    QFile leftover(probe.serverName());
    // A plain file at the socket's path would make binding fail, so startListening() has to clear
    // it away first.
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance first(QStringLiteral("K"), folder.path());
    ASSERT_EQ(first.acquire(), Role::Primary);
    ASSERT_TRUE(first.startListening());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    EXPECT_TRUE(probe.signalPrimary(3, 10));
    EXPECT_TRUE(activations.wait(kestrin::testing::kWaitCeilingMs));
}

TEST(SingleInstance, GivesUpWhenNoFirstInstanceAnswers)
{
    QTemporaryDir folder;
    SingleInstance lonely(QStringLiteral("K"), folder.path());
    // Nobody holds the lock or listens in this folder, so the call has to come back with false and
    // not wait forever.
    EXPECT_FALSE(lonely.signalPrimary(3, 10));
}

TEST(SingleInstance, IgnoresOtherRequests)
{
    QTemporaryDir folder;
    SingleInstance first(QStringLiteral("K"), folder.path());
    ASSERT_EQ(first.acquire(), Role::Primary);
    ASSERT_TRUE(first.startListening());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    QLocalSocket socket;
    socket.connectToServer(first.serverName());
    ASSERT_TRUE(socket.waitForConnected(kestrin::testing::kWaitCeilingMs));
    socket.write("quit\n");
    // Pushes the buffered bytes out now, so the wait below is spent on a request that was really
    // sent.
    socket.flush();
    // Success here means silence, so this line takes the full 200 ms when the test passes.
    EXPECT_FALSE(activations.wait(200));
}

TEST(SingleInstance, SecondProgramStartTellsTheFirstAndEndsWithZero)
{
    QTemporaryDir runtime;
    // Name and folder must match what the started program uses. Otherwise it would find no lock,
    // become primary itself and keep running.
    SingleInstance first(QString::fromLatin1(SingleInstance::kDefaultName), runtime.path());
    ASSERT_EQ(first.acquire(), Role::Primary);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    QProcess second;
    second.setProcessEnvironment(childEnvironment(runtime.path()));
    second.start(programPath(), {QStringLiteral("--some-argument")});
    ASSERT_TRUE(second.waitForStarted(kestrin::testing::kWaitCeilingMs)) << qPrintable(programPath());
    // The first instance is still starting: the second keeps trying until it listens.
    QTest::qWait(200);
    ASSERT_TRUE(first.startListening());
    // The first instance lives in this process and needs the event loop to answer the child.
    // QProcess::waitForFinished would block that loop, so the state is polled.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return second.state() == QProcess::NotRunning; }, 90000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The child may exit before its message has been handled here, so the count gets a little more
    // time.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return activations.count() == 1; }, 2000));
}

TEST(SingleInstance, SecondProgramStartEndsWithZeroWhenTheFirstNeverAnswers)
{
    QTemporaryDir runtime;
    SingleInstance first(QString::fromLatin1(SingleInstance::kDefaultName), runtime.path());
    // The lock is held but startListening() is never called, so the child finds a primary it
    // cannot reach. It must still end with zero, within the 30 seconds below. Blocking in
    // waitForFinished is fine here, as this process has nothing to answer.
    ASSERT_EQ(first.acquire(), Role::Primary);

    QProcess second;
    second.setProcessEnvironment(childEnvironment(runtime.path()));
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

TEST(SingleInstance, ProgramWithoutApplicationLibraryEndsWithOne)
{
    QTemporaryDir runtime;
    QTemporaryDir install;
    const QString copy = QDir(install.path()).filePath(QStringLiteral("Kestrin"));
    // Only the executable is copied, into an otherwise empty folder, and QFile::copy keeps its
    // execute permission. The fresh runtime folder matters too: with a primary already there, the
    // program could end with zero as a second instance before the library counts.
    ASSERT_TRUE(QFile::copy(programPath(), copy));
    QProcess program;
    program.setProcessEnvironment(childEnvironment(runtime.path()));
    program.start(copy, {});
    ASSERT_TRUE(program.waitForStarted(kestrin::testing::kWaitCeilingMs));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}

TEST(SingleInstance, OnlyItsUserCanReachTheSocketInAPrivateFolderOrNot)
{
    for (const bool privateFolder : {true, false}) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // Sets the mode explicitly because QTemporaryDir creates folders for the owner only. The
        // two rounds use 0700 and 0755.
        ASSERT_TRUE(QFile::setPermissions(folder.path(), privateFolder ? owner
                                                                        : owner | QFile::ReadGroup | QFile::ExeGroup |
                                                                              QFile::ReadOther | QFile::ExeOther));
        SingleInstance first(QStringLiteral("K"), folder.path());
        ASSERT_EQ(first.acquire(), Role::Primary);
        ASSERT_TRUE(first.startListening());

        // Looked at only after startListening(), as the socket file does not exist before.
        const QFileInfo socket(first.serverName());
        const QFileInfo place(folder.path());
        // Execute permission on the folder is what lets others reach a file inside it. With 0700
        // the folder is enough, whatever the socket's mode; with 0755 the socket must carry none
        // of these bits, so 0600 passes and 0660 fails.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        // Others cannot connect when either the folder keeps them out or the socket does.
        EXPECT_TRUE(!(place.permissions() & (QFile::ExeGroup | QFile::ExeOther)) || !(socket.permissions() & others))
            << (privateFolder ? "private folder" : "shared folder");
        // The restriction must not shut out the owner: another instance of the same user still
        // gets through.
        SingleInstance later(QStringLiteral("K"), folder.path());
        EXPECT_TRUE(later.signalPrimary(3, 10)) << (privateFolder ? "private folder" : "shared folder");
    }
}
