#include "channel/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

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

TEST(EngineStart, FindsTheLibraryInAnAbsoluteDataFolderWhereverTheProgramIs)
{
    EXPECT_EQ(applicationLibraryPath(EngineProject{QStringLiteral("/srv/app"), {}, {}}, QStringLiteral("/opt/kestrin/bin")),
              QStringLiteral("/srv/app/libapp.so"));
}

TEST(EngineStart, ALibraryLoadedAheadIsInWhenItsThreadHasEnded)
{
    // A module of the data folder that nothing in this program loads.
    const QString path = QDir(dataFolder()).filePath(QStringLiteral("libkestrin_crypto.so"));
    ASSERT_TRUE(QFileInfo::exists(path));
    const QByteArray file = QFile::encodeName(path);
    if (void *already = dlopen(file.constData(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(already);
        GTEST_SKIP() << "another test of this program has loaded it";
    }

    loadApplicationLibraryAhead(path).join();

    void *loaded = dlopen(file.constData(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded)
        dlclose(loaded);
}
