#pragma once
// Reads a text file for the inline preview, honouring a UTF-8 or UTF-16 byte-order mark.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace kestrin::backend {

// EF BB BF: UTF-8 of the rest; FF FE: UTF-16 little-endian; FE FF: UTF-16 big-endian; otherwise
// UTF-8. Invalid UTF-8 sequences become U+FFFD; no failure.
QString decodeTextForPreview(const QByteArray &bytes);

// Reads the whole file on a worker thread, then decodes it. Fails with StateError "本地文件不存在"
// when the file cannot be read.
QCoro::Task<QString> readTextFileForPreview(QString path);

}  // namespace kestrin::backend
