#include "channel/engine.h"
#include "channel/library_preload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>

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

// The host starts loading the library before the toolkit; the engine's own load then waits for that
// one. Shown with a library of the data folder that nothing else in this program loads.
TEST(EngineStart, APreloadedLibraryIsLoadedOnceTheWaitForItEnds)
{
    const QString path = QDir(dataFolder()).filePath(QStringLiteral("libkestrin_positioning.so"));
    ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    const QByteArray file = QFile::encodeName(path);
    ASSERT_EQ(dlopen(file.constData(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << "already loaded before the preload";

    preloadApplicationLibrary(path);
    awaitPreloadedLibrary(path);

    void *loaded = dlopen(file.constData(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded)
        dlclose(loaded);  // the reference RTLD_NOLOAD took
}
