#pragma once
// What a file is, judged from its name, MIME type and first bytes: extension, the blocked types,
// the preview kind, the MIME type of an extension and the image signature check.

#include "app/ui/app_enums.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::backend {

using kestrin::ui::MessageAttachmentPreviewKind;

// The trimmed name in lower case after its last dot; empty when there is no dot or the dot is last.
QString fileExtensionOf(const QString &name);

// The 23 extensions of programs and scripts that are never opened (lower case).
const QStringList &blockedFileExtensions();
bool isBlockedExtension(const QString &extension);
// "出于安全原因，不支持打开 ." + extension + " 文件"
QString blockedExtensionText(const QString &extension);

// png, jpg, jpeg, gif, webp, bmp (exact, lower case).
bool isImageExtension(const QString &extension);

// First matching rule: blocked extension, pdf, text, office, archive, else external.
MessageAttachmentPreviewKind attachmentPreviewKindOf(const QString &fileName,
                                                     const std::optional<QString> &mimeType);
// "PDF 文档", "文本文件", "Office 文档", "压缩文件", "文件", "受限制文件".
QString previewKindLabel(MessageAttachmentPreviewKind kind);

// pdf, png, jpg/jpeg, gif, webp, txt, csv; none for anything else.
std::optional<QString> mimeTypeForExtension(const QString &extension);

// The file signature for png, jpg/jpeg, gif, webp and bmp; true for every other extension.
bool imageBytesMatchExtension(const QByteArray &firstBytes, const QString &extension);

// Byte pairs as UTF-16 code units (an odd last byte is dropped).
QString decodeUtf16Bytes(const QByteArray &bytes, bool littleEndian);

// The extension of a link's path, else of the title; lower case, empty when none.
QString linkExtensionOf(const QString &link, const QString &title = QString());

}  // namespace kestrin::backend
