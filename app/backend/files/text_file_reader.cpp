#include "app/backend/files/text_file_reader.h"

#include "app/backend/app_errors.h"
#include "app/backend/files/file_kinds.h"
#include "app/backend/background_task.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace kestrin::backend {

namespace {

QString decodeUtf8Lenient(const QByteArray &bytes)
{
    // A leading U+FEFF of the remaining bytes is text, not a mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

}  // namespace

QString decodeTextForPreview(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() >= 3 && bytes.startsWith("\xEF\xBB\xBF"))
        return decodeUtf8Lenient(bytes.mid(3));
    if (bytes.size() >= 2 && bytes.startsWith("\xFF\xFE"))
        return decodeUtf16Bytes(bytes.mid(2), true);
    if (bytes.size() >= 2 && bytes.startsWith("\xFE\xFF"))
        return decodeUtf16Bytes(bytes.mid(2), false);
    return decodeUtf8Lenient(bytes);
}

QCoro::Task<QString> readTextFileForPreview(QString path)
{
    const std::optional<QByteArray> bytes = co_await runInBackground([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
    if (!bytes)
        throw StateError(QStringLiteral("本地文件不存在"));
    co_return decodeTextForPreview(*bytes);
}

}  // namespace kestrin::backend
