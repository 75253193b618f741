#include "host/file_opener_channel.h"

#include "host/platform/file_launcher.h"
#include "host/text_conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace kestrin::host {

using channel::EncodableMap;
using channel::EncodableValue;
using channel::MethodError;

namespace {

MethodError invalidArguments()
{
    return {"INVALID_ARGUMENTS", "Invalid file arguments", {}};
}
MethodError invalidPath()
{
    return {"INVALID_PATH", "File path is empty", {}};
}
MethodError fileNotFound()
{
    return {"FILE_NOT_FOUND", "Local file does not exist", {}};
}
MethodError openFailed()
{
    return {"OPEN_FAILED", "No application can open this file", {}};
}

const QStringList &blockedSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral("apk"), QStringLiteral("app"),      QStringLiteral("appimage"), QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("com"),      QStringLiteral("desktop"),  QStringLiteral("dll"),
        QStringLiteral("dmg"), QStringLiteral("exe"),      QStringLiteral("hta"),      QStringLiteral("jar"),
        QStringLiteral("js"),  QStringLiteral("jse"),      QStringLiteral("msi"),      QStringLiteral("msp"),
        QStringLiteral("pkg"), QStringLiteral("ps1"),      QStringLiteral("reg"),      QStringLiteral("run"),
        QStringLiteral("scr"), QStringLiteral("sh"),       QStringLiteral("so"),       QStringLiteral("vbe"),
        QStringLiteral("vbs"), QStringLiteral("wsf"),
    };
    return suffixes;
}

// Types that a desktop may run rather than show, whatever the file is called.
const QStringList &blockedMimeTypes()
{
    static const QStringList types = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"),
    };
    return types;
}

bool isBlockedMimeType(const QMimeType &type)
{
    for (const QString &blocked : blockedMimeTypes()) {
        if (type.inherits(blocked))
            return true;
    }
    return false;
}

} // namespace

FileOpenerChannel::FileOpenerChannel(channel::BinaryMessenger &messenger, platform::FileLauncher &launcher,
                                     QStringList roots)
    : m_launcher(launcher), m_roots(std::move(roots)), m_channel(messenger, kName)
{
    m_channel.setMethodCallHandler(
        [this](const channel::MethodCall &call, std::unique_ptr<channel::MethodResult> result) {
            handleFileOpenerMethodCall(call, std::move(result));
        });
}

void FileOpenerChannel::handleFileOpenerMethodCall(const channel::MethodCall &call,
                                                   std::unique_ptr<channel::MethodResult> result)
{
    if (call.method != "openFile") {
        result->notImplemented();
        return;
    }
    if (const auto error = openFile(call.arguments))
        result->error(error->code, error->message);
    else
        result->success();
}

std::optional<MethodError> FileOpenerChannel::openFile(const EncodableValue &arguments)
{
    if (!arguments.is<EncodableMap>())
        return invalidArguments();
    const EncodableValue *pathValue = channel::findKey(arguments, "path");
    const std::string *path = pathValue ? pathValue->getIf<std::string>() : nullptr;
    if (!path || path->empty())
        return invalidPath();
    if (!isValidUtf8(*path) || path->find('\0') != std::string::npos)
        return fileNotFound();

    const QFileInfo info(QString::fromStdString(*path));
    if (!info.exists() || info.isDir())
        return fileNotFound();

    // Links are followed before the folder check, so a link cannot lead outside.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !isInsideRoots(canonical)) {
        qWarning() << "file opener refused a file outside the application folders";
        return openFailed();
    }
    if (!QFileInfo(canonical).isFile() || isExecutableFile(canonical)) {
        qWarning() << "file opener refused an executable file";
        return openFailed();
    }
    if (!m_launcher.openFile(canonical))
        return openFailed();
    return std::nullopt;
}

bool FileOpenerChannel::isInsideRoots(const QString &canonicalPath) const
{
    // Resolved at each call: a folder is created by the client's first download into it, long
    // after the host started.
    for (const QString &folder : m_roots) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (canonicalPath.startsWith(prefix))
            return true;
    }
    return false;
}

bool FileOpenerChannel::isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                              QFileDevice::ExeOther))
        return true;
    const QString name = info.fileName().toLower();
    for (const QString &suffix : blockedSuffixes()) {
        if (name.endsWith(QLatin1Char('.') + suffix))
            return true;
    }
    const QMimeDatabase mimes;
    return isBlockedMimeType(mimes.mimeTypeForFile(info, QMimeDatabase::MatchDefault)) ||
           isBlockedMimeType(mimes.mimeTypeForFile(info, QMimeDatabase::MatchContent));
}

} // namespace kestrin::host
