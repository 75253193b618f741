#include "app/backend/files/file_kinds.h"

#include <QUrl>

namespace kestrin::backend {

QString fileExtensionOf(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == lower.size() - 1)
        return QString();
    return lower.mid(dot + 1);
}

const QStringList &blockedFileExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("apk"), QStringLiteral("app"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("com"), QStringLiteral("dll"), QStringLiteral("dmg"), QStringLiteral("exe"),
        QStringLiteral("hta"), QStringLiteral("jar"), QStringLiteral("js"),  QStringLiteral("jse"),
        QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("pkg"), QStringLiteral("ps1"),
        QStringLiteral("reg"), QStringLiteral("scr"), QStringLiteral("sh"),  QStringLiteral("so"),
        QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("wsf"),
    };
    return extensions;
}

bool isBlockedExtension(const QString &extension)
{
    return !extension.isEmpty() && blockedFileExtensions().contains(extension.toLower());
}

QString blockedExtensionText(const QString &extension)
{
    return QStringLiteral("出于安全原因，不支持打开 .") + extension + QStringLiteral(" 文件");
}

bool isImageExtension(const QString &extension)
{
    static const QStringList images = {QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                       QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp")};
    return images.contains(extension);
}

MessageAttachmentPreviewKind attachmentPreviewKindOf(const QString &fileName, const std::optional<QString> &mimeType)
{
    using Kind = MessageAttachmentPreviewKind;
    const QString ext = fileExtensionOf(fileName);
    const QString mime = mimeType ? mimeType->trimmed().toLower() : QString();
    auto among = [&ext](std::initializer_list<const char *> list) {
        for (const char *item : list) {
            if (ext == QLatin1String(item))
                return true;
        }
        return false;
    };
    if (isBlockedExtension(ext))
        return Kind::blocked;
    if (ext == QLatin1String("pdf") || mime == QLatin1String("application/pdf"))
        return Kind::pdf;
    if (among({"csv", "json", "log", "md", "markdown", "text", "txt", "xml", "yaml", "yml"}) ||
        mime.startsWith(QLatin1String("text/")) || mime == QLatin1String("application/json") ||
        mime == QLatin1String("application/xml") || mime.endsWith(QLatin1String("+json")) ||
        mime.endsWith(QLatin1String("+xml")))
        return Kind::text;
    if (among({"doc", "docx", "ppt", "pptx", "xls", "xlsx"}) || mime.contains(QLatin1String("officedocument")) ||
        mime.contains(QLatin1String("msword")) || mime.contains(QLatin1String("ms-excel")) ||
        mime.contains(QLatin1String("ms-powerpoint")))
        return Kind::office;
    if (among({"7z", "bz2", "gz", "rar", "tar", "tgz", "xz", "zip"}) || mime == QLatin1String("application/zip") ||
        mime == QLatin1String("application/x-7z-compressed") || mime == QLatin1String("application/vnd.rar"))
        return Kind::archive;
    return Kind::external;
}

QString previewKindLabel(MessageAttachmentPreviewKind kind)
{
    switch (kind) {
    case MessageAttachmentPreviewKind::pdf:
        return QStringLiteral("PDF 文档");
    case MessageAttachmentPreviewKind::text:
        return QStringLiteral("文本文件");
    case MessageAttachmentPreviewKind::office:
        return QStringLiteral("Office 文档");
    case MessageAttachmentPreviewKind::archive:
        return QStringLiteral("压缩文件");
    case MessageAttachmentPreviewKind::external:
        return QStringLiteral("文件");
    case MessageAttachmentPreviewKind::blocked:
        return QStringLiteral("受限制文件");
    }
    return QStringLiteral("文件");
}

std::optional<QString> mimeTypeForExtension(const QString &extension)
{
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (extension == QLatin1String("txt"))
        return QStringLiteral("text/plain");
    if (extension == QLatin1String("csv"))
        return QStringLiteral("text/csv");
    return std::nullopt;
}

bool imageBytesMatchExtension(const QByteArray &bytes, const QString &extension)
{
    const QString ext = extension.trimmed().toLower();
    if (ext == QLatin1String("png"))
        return bytes.startsWith(QByteArray::fromHex("89504e470d0a1a0a"));
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return bytes.startsWith(QByteArray::fromHex("ffd8ff"));
    if (ext == QLatin1String("gif"))
        return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    if (ext == QLatin1String("webp"))
        return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    if (ext == QLatin1String("bmp"))
        return bytes.startsWith("BM");
    return true;
}

QString decodeUtf16Bytes(const QByteArray &bytes, bool littleEndian)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = quint8(bytes[i]);
        const auto second = quint8(bytes[i + 1]);
        text.append(QChar(littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second)));
    }
    return text;
}

QString linkExtensionOf(const QString &link, const QString &title)
{
    const QString path = QUrl(link.trimmed()).path();
    return fileExtensionOf(path.isEmpty() ? title : path);
}

}  // namespace kestrin::backend
