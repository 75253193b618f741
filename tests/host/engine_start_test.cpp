#include "channel/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kestrin::channel;

namespace {

QString dataFolder()
{
    const QString dir = qEnvironmentVariable("KESTRIN_TEST_BIN_DIR", QCoreApplication::applicationDirPath());
    return QDir(dir).filePath(QStringLiteral("data"));
}

} // namespace

TEST(EngineStart, LoadsTheLibraryAndLooksUpTheEntryByName)
{
    ASSERT_TRUE(QFileInfo::exists(QDir(dataFolder()).filePath(applicationLibraryFileName())));
    Engine engine{EngineProject{dataFolder(), QStringLiteral("noSuchEntry"), {}}};
    EXPECT_FALSE(engine.run());
    EXPECT_TRUE(engine.errorText().contains(QStringLiteral("kestrin_entry_noSuchEntry"))) << qPrintable(engine.errorText());
}

TEST(EngineStart, ResolvesARelativeDataFolderBesideTheProgram)
{
    Engine engine{EngineProject{QStringLiteral("data-that-is-not-there"), {}, {}}};
    EXPECT_FALSE(engine.run());
    EXPECT_TRUE(engine.errorText().contains(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data-that-is-not-there"))));
}
