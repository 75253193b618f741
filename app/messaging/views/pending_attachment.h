// A file waiting in the composer to be sent.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrin::messaging {

struct PickedFile {
    QString name;
    qint64 size = 0;  // bytes
    QString path;
};

struct PendingAttachment {
    QString id;
    PickedFile file;
    QString kind;  // "image" or "file"
    std::optional<QByteArray> previewBytes;
};

// "<n> B" below 1024; KB below 1048576 (one decimal below 102400); else MB (one decimal below
// 104857600). Decimals are rounded to the nearest, halves away from zero.
QString formatPendingAttachmentSize(qint64 bytes);

}  // namespace kestrin::messaging
