#include "app/backend/files/local_file_opener.h"

#include "app/backend/app_errors.h"
#include "app/backend/files/file_kinds.h"
#include "app/backend/files/local_file_locations.h"
#include "channel/engine.h"
#include "channel/method_channel.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace kestrin::backend {

namespace {

// Lives as a child of the engine, so the channel goes while the engine's messengers still exist.
class FileOpenerBinding : public QObject
{
public:
    explicit FileOpenerBinding(channel::Engine *engine)
        : QObject(engine), channel(std::make_shared<channel::MethodChannel>(engine->appMessenger(), kFileOpenerChannelName))
    {
    }

    std::shared_ptr<channel::MethodChannel> channel;
};

QPointer<FileOpenerBinding> &binding()
{
    static QPointer<FileOpenerBinding> current;
    return current;
}

}  // namespace

void bindFileOpenerEngine(channel::Engine *engine)
{
    if (binding() && binding()->parent() == engine)
        return;
    delete binding().data();
    binding() = engine ? new FileOpenerBinding(engine) : nullptr;
}

QString fileOpenErrorText(const QString &code)
{
    if (code == QLatin1String("INVALID_PATH"))
        return QStringLiteral("文件路径为空");
    if (code == QLatin1String("FILE_NOT_FOUND"))
        return QStringLiteral("本地文件不存在");
    if (code == QLatin1String("NO_APP") || code == QLatin1String("OPEN_FAILED"))
        return QStringLiteral("没有可打开此文件的应用");
    return QStringLiteral("文件打开失败");
}

QCoro::Task<> openLocalFile(std::optional<QString> mimeType, QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        throw StateError(QStringLiteral("文件路径为空"));
    const QFileInfo info(trimmed);
    if (!info.isFile())
        throw StateError(QStringLiteral("本地文件不存在"));
    if (isBlockedExtension(fileExtensionOf(info.fileName())) ||
        isBlockedExtension(fileExtensionOf(info.canonicalFilePath())))
        throw StateError(QStringLiteral("出于安全原因，不支持打开此类文件"));
    if (!isInsideLocalFileRoots(trimmed)) {
        qWarning() << "local file open refused: outside the application folders";
        throw StateError(QStringLiteral("文件打开失败"));
    }

    // Holds the channel for the whole call, even when the engine goes meanwhile.
    const std::shared_ptr<channel::MethodChannel> channel = binding() ? binding()->channel : nullptr;
    if (!channel)
        throw StateError(QStringLiteral("当前系统暂不支持打开本地文件"));
    channel::EncodableMap arguments;
    arguments[channel::EncodableValue("path")] = channel::EncodableValue(trimmed.toStdString());
    const QString mime = mimeType ? mimeType->trimmed() : QString();
    if (!mime.isEmpty())
        arguments[channel::EncodableValue("mimeType")] = channel::EncodableValue(mime.toStdString());

    const channel::MethodResponse response = co_await channel->call("openFile", channel::EncodableValue(arguments));
    switch (response.kind) {
    case channel::MethodResponse::Kind::Success:
        co_return;
    case channel::MethodResponse::Kind::NotImplemented:
        throw StateError(QStringLiteral("当前系统暂不支持打开本地文件"));
    case channel::MethodResponse::Kind::Error:
        throw StateError(fileOpenErrorText(QString::fromStdString(response.error.code)));
    }
}

}  // namespace kestrin::backend
