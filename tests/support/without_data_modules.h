// Tests of what the application does when a module of its data folder is missing. The running test
// starts its own program once more, hard-linked into an empty folder of the build tree (so that no
// data/ lies beside it), with only this test selected; that child run finds no module and makes the
// test's checks.
//
//   TEST(Area, WorksWithoutTheModule)
//   {
//       if (!kestrin::testing::runsWithoutDataModules())
//           return kestrin::testing::expectPassesWithoutDataModules();
//       ... checks made with the modules missing ...
//   }
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kestrin::testing {

inline constexpr const char *kWithoutDataModulesVariable = "KESTRIN_TEST_WITHOUT_DATA_MODULES";

inline bool runsWithoutDataModules()
{
    return qEnvironmentVariableIsSet(kWithoutDataModulesVariable);
}

// Runs the current test in the child program and expects it to pass there.
inline void expectPassesWithoutDataModules()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name());
    // Beside the program, so that the link stays on its file system.
    QTemporaryDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/without-modules-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    ASSERT_FALSE(QDir(folder.path()).exists(QStringLiteral("data")));
    const QString program = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), QFile::encodeName(program).constData()) != 0)
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWithoutDataModulesVariable), QStringLiteral("1"));
    // The one test named runs whichever shard of the program asked for it.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForStarted(kWaitCeilingMs));
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

}  // namespace kestrin::testing
