#include "host/file_opener_channel.h"
#include "host/main_window.h"

#include "channel/engine.h"
#include "host_fakes.h"
#include "fakes/wait_for_task.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace kestrin::channel;
using namespace kestrin::host;
using kestrin::host::test::RecordingFileLauncher;

namespace {

class FileOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("media/sub")));
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("media2")));
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("outside")));
        channel = std::make_unique<FileOpenerChannel>(engine.hostMessenger(), launcher,
                                                      QStringList{path("media"), path("missing-root")});
    }

    QString path(const QString &relative) const { return QDir(base.path()).filePath(relative); }

    QString writeFile(const QString &relative, const QByteArray &content = "%PDF-1.4\n",
                      QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        file.setPermissions(permissions);
        return path(relative);
    }

    static EncodableValue pathArgument(const QString &value) { return EncodableMap{{"path", value.toStdString()}}; }

    std::string errorCode(const EncodableValue &arguments)
    {
        const auto error = channel->openFile(arguments);
        return error ? error->code : std::string("OK");
    }

    QTemporaryDir base;
    Engine engine{EngineProject{}};
    RecordingFileLauncher launcher;
    std::unique_ptr<FileOpenerChannel> channel;
};

} // namespace

TEST_F(FileOpenerTest, AnswersTheErrorCodesForBadArguments)
{
    writeFile(QStringLiteral("media/ok.pdf"));
    struct Case {
        const char *name;
        EncodableValue arguments;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"null arguments", {}, "INVALID_ARGUMENTS"},
        {"list arguments", EncodableList{path("media/ok.pdf").toStdString()}, "INVALID_ARGUMENTS"},
        {"text arguments", path("media/ok.pdf").toStdString(), "INVALID_ARGUMENTS"},
        {"missing path", EncodableMap{{"mimeType", "application/pdf"}}, "INVALID_PATH"},
        {"empty path", EncodableMap{{"path", ""}}, "INVALID_PATH"},
        {"number path", EncodableMap{{"path", 5}}, "INVALID_PATH"},
        {"path not UTF-8", EncodableMap{{"path", (path("media/").toStdString() + "\xff.pdf")}}, "FILE_NOT_FOUND"},
        {"path with NUL", EncodableMap{{"path", path("media/ok.pdf").toStdString() + std::string(1, '\0')}},
         "FILE_NOT_FOUND"},
        {"missing file", pathArgument(path("media/none.pdf")), "FILE_NOT_FOUND"},
        {"folder", pathArgument(path("media/sub")), "FILE_NOT_FOUND"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorCode(c.arguments), c.code);
    }
    EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(FileOpenerTest, OpensOnlyPlainFilesInsideTheApplicationFolders)
{
    const QString ok = writeFile(QStringLiteral("media/sub/合同.pdf"));
    writeFile(QStringLiteral("outside/secret.pdf"));
    writeFile(QStringLiteral("media2/sibling.pdf"));
    ASSERT_TRUE(QFile::link(path("outside/secret.pdf"), path("media/link.pdf")));

    struct Case {
        const char *name;
        QString file;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"outside every root", path("outside/secret.pdf"), "OPEN_FAILED"},
        {"climbing out with ..", path("media/../outside/secret.pdf"), "OPEN_FAILED"},
        {"link leading outside", path("media/link.pdf"), "OPEN_FAILED"},
        {"folder sharing the root's name as prefix", path("media2/sibling.pdf"), "OPEN_FAILED"},
        {"relative path", QStringLiteral("media/sub/合同.pdf"), "FILE_NOT_FOUND"},
        {"inside", ok, "OK"},
        {"inside through ..", path("media/sub/../sub/合同.pdf"), "OK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorCode(pathArgument(c.file)), c.code);
    }
    const QString canonical = QFileInfo(ok).canonicalFilePath();
    EXPECT_EQ(launcher.opened, (QStringList{canonical, canonical}));

    // Extra keys change nothing.
    EXPECT_EQ(errorCode(EncodableMap{{"path", ok.toStdString()}, {"mimeType", "application/pdf"}}), "OK");
}

TEST_F(FileOpenerTest, RefusesProgramsScriptsAndLaunchers)
{
    const auto plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    struct Case {
        const char *name;
        QString file;
    };
    const std::vector<Case> cases = {
        {"executable bit", writeFile(QStringLiteral("media/report.pdf"), "%PDF-1.4\n", plain | QFileDevice::ExeOwner)},
        {"executable for others only", writeFile(QStringLiteral("media/other.txt"), "text", plain | QFileDevice::ExeOther)},
        {"desktop launcher", writeFile(QStringLiteral("media/start.desktop"), "[Desktop Entry]\nExec=x\n")},
        {"shell script", writeFile(QStringLiteral("media/run.sh"), "echo hi\n")},
        {"upper-case exe", writeFile(QStringLiteral("media/SETUP.EXE"), "MZ")},
        {"appimage", writeFile(QStringLiteral("media/tool.AppImage"), "x")},
        {"run installer", writeFile(QStringLiteral("media/setup.run"), "x")},
        {"batch", writeFile(QStringLiteral("media/a.bat"), "x")},
        {"cmd", writeFile(QStringLiteral("media/a.cmd"), "x")},
        {"com", writeFile(QStringLiteral("media/a.com"), "x")},
        {"msi", writeFile(QStringLiteral("media/a.msi"), "x")},
        {"powershell", writeFile(QStringLiteral("media/a.ps1"), "x")},
        {"vbscript", writeFile(QStringLiteral("media/a.vbs"), "x")},
        {"javascript", writeFile(QStringLiteral("media/a.js"), "x")},
        {"java archive", writeFile(QStringLiteral("media/a.jar"), "x")},
        {"program without a suffix", writeFile(QStringLiteral("media/report"), QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0'))},
        {"launcher without a suffix", writeFile(QStringLiteral("media/notes"), "[Desktop Entry]\nType=Application\nExec=sh\n")},
        {"script behind a text suffix", writeFile(QStringLiteral("media/readme.txt"), "#!/bin/sh\nrm -rf ~\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto permissionsBefore = QFile::permissions(c.file);
        EXPECT_EQ(errorCode(pathArgument(c.file)), "OPEN_FAILED");
        EXPECT_EQ(QFile::permissions(c.file), permissionsBefore);
    }
    EXPECT_TRUE(launcher.opened.isEmpty());

    // Documents are opened and stay non-executable.
    const QString doc = writeFile(QStringLiteral("media/报销单.docx"), "PK\x03\x04");
    const QString text = writeFile(QStringLiteral("media/notes.txt"), "普通文本\n");
    EXPECT_EQ(errorCode(pathArgument(doc)), "OK");
    EXPECT_EQ(errorCode(pathArgument(text)), "OK");
    EXPECT_EQ(QFile::permissions(doc) & (QFileDevice::ExeOwner | QFileDevice::ExeUser), QFileDevice::Permissions());
}

TEST_F(FileOpenerTest, ReportsWhenTheDesktopCannotOpenTheFile)
{
    const QString file = writeFile(QStringLiteral("media/unknown.xyz"), "data");
    launcher.succeeds = false;
    EXPECT_EQ(errorCode(pathArgument(file)), "OPEN_FAILED");
    EXPECT_EQ(launcher.opened.size(), 1);
}

TEST_F(FileOpenerTest, FolderCreatedAfterTheHostStartedIsAccepted)
{
    ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("missing-root")));
    const QString file = writeFile(QStringLiteral("missing-root/first-download.pdf"));
    EXPECT_EQ(errorCode(pathArgument(file)), "OK");
    EXPECT_EQ(launcher.opened, QStringList{QFileInfo(file).canonicalFilePath()});
}

namespace {

// Points the per-user folders (data, temporary, downloads) into a folder of the test for its lifetime.
class UserFoldersIn {
public:
    explicit UserFoldersIn(const QString &folder)
    {
        QDir(folder).mkpath(QStringLiteral("config"));
        QFile dirs(QDir(folder).filePath(QStringLiteral("config/user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1/Downloads\"\n").arg(folder).toUtf8());
        set("XDG_DATA_HOME", QDir(folder).filePath(QStringLiteral("data")));
        set("XDG_CONFIG_HOME", QDir(folder).filePath(QStringLiteral("config")));
        set("TMPDIR", QDir(folder).filePath(QStringLiteral("tmp")));
    }
    ~UserFoldersIn()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    void set(const char *name, const QString &value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toUtf8());
    }

    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

} // namespace

TEST_F(FileOpenerTest, DefaultFoldersAreTheClientsDownloadsAndMediaCacheOnly)
{
    const UserFoldersIn folders(base.path());
    ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("tmp")));
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(appData.startsWith(base.path()));
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), path("Downloads"));
    Engine hostEngine{EngineProject{}};
    FileOpenerChannel host(hostEngine.hostMessenger(), launcher, defaultFileOpenerRoots());

    // Created only after the host started, as by the client's first download.
    auto write = [&](const QString &filePath) {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        return filePath;
    };
    struct Case {
        const char *name;
        QString file;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"media cache", write(path("tmp/oa_message_media_v1/media-0a1b2c3d.pdf")), "OK"},
        {"client downloads", write(QDir(appData).filePath(QStringLiteral("downloads/合同.pdf"))), "OK"},
        {"elsewhere in the application data", write(QDir(appData).filePath(QStringLiteral("databases/notes.pdf"))),
         "OPEN_FAILED"},
        {"the user's Downloads", write(path("Downloads/other.pdf")), "OPEN_FAILED"},
        {"elsewhere in the temporary folder", write(path("tmp/other.pdf")), "OPEN_FAILED"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = host.openFile(pathArgument(c.file));
        EXPECT_EQ(error ? error->code : std::string("OK"), c.code);
    }
    EXPECT_EQ(launcher.opened.size(), 2);
}

TEST_F(FileOpenerTest, ServesTheChannel)
{
    const QString file = writeFile(QStringLiteral("media/ok.pdf"));
    MethodChannel app(engine.appMessenger(), FileOpenerChannel::kName);

    const auto opened = kestrin::fakes::waitForTask(app.call("openFile", pathArgument(file)));
    EXPECT_TRUE(opened.ok());
    EXPECT_TRUE(opened.result.isNull());

    struct Case {
        EncodableValue arguments;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "INVALID_ARGUMENTS", "Invalid file arguments"},
        {EncodableMap{{"path", ""}}, "INVALID_PATH", "File path is empty"},
        {pathArgument(path("media/none.pdf")), "FILE_NOT_FOUND", "Local file does not exist"},
        {pathArgument(writeFile(QStringLiteral("outside/x.pdf"))), "OPEN_FAILED", "No application can open this file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto response = kestrin::fakes::waitForTask(app.call("openFile", c.arguments));
        ASSERT_EQ(response.kind, MethodResponse::Kind::Error);
        EXPECT_EQ(response.error.code, c.code);
        EXPECT_EQ(response.error.message, c.message);
        EXPECT_TRUE(response.error.details.isNull());
    }
    EXPECT_EQ(kestrin::fakes::waitForTask(app.call("openFolder", pathArgument(file))).kind, MethodResponse::Kind::NotImplemented);
}
