#pragma once
// Files to the backend as one streamed multipart/form-data POST with an exact content length,
// progress reports and a time limit per file.

#include "app/backend/api_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin::backend {

// One file of an upload: its bytes in memory, or a local file streamed from disk.
struct UploadFilePart
{
    QString fileName;
    std::optional<QByteArray> bytes;
    std::optional<QString> path;
    std::optional<qint64> declaredLength;  // byte count of the file at path
    QString contentType = QStringLiteral("application/octet-stream");
    QString fieldName = QStringLiteral("file");
};

// Form fields in order; fields whose value is none or blank are not sent.
using FormFields = std::vector<std::pair<QString, std::optional<QString>>>;
// (file bytes sent so far, total file bytes of the upload)
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

// The bytes when given, else the declared length, else 0.
qint64 uploadPartLength(const UploadFilePart &part);

// One attempt; the reply must be a JSON object. Failures are ApiException: "文件不能为空",
// "文件路径无效，请重新选择文件", "文件上传超时，请检查网络后重试", "文件读取不完整，请重新选择文件",
// "文件读取失败，请重新选择文件" and those of the request road.
QCoro::Task<Json> uploadMultipart(ApiClient &client, QString path, FormFields fields,
                                  std::vector<UploadFilePart> files, UploadProgress onProgress = {});
// As uploadMultipart, returning the checked reply whatever its JSON kind.
QCoro::Task<Json> sendMultipart(ApiClient &client, QString path, FormFields fields,
                                std::vector<UploadFilePart> files, UploadProgress onProgress = {});

// The pieces of the body, exposed for their exact shape.
QByteArray multipartFieldPart(const QByteArray &boundary, const QString &name, const QString &value);
QByteArray multipartFileHead(const QByteArray &boundary, const UploadFilePart &part);
QByteArray multipartClosingLine(const QByteArray &boundary);

} // namespace kestrin::backend
