#include "app/backend/multipart_upload.h"

#include "app/backend/reply_stages.h"

#include <QFile>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <chrono>

namespace kestrin::backend {

namespace {

const char *const kUploadTimeoutText = "文件上传超时，请检查网络后重试";
const char *const kIncompleteText = "文件读取不完整，请重新选择文件";
const char *const kEmptyFileText = "文件不能为空";
const char *const kBadPathText = "文件路径无效，请重新选择文件";
constexpr qint64 kFileChunkSize = 64 * 1024;

QString withoutLineBreaksAndQuotes(const QString &text)
{
    QString cleaned = text;
    for (QChar &c : cleaned) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('"'))
            c = QLatin1Char('_');
    }
    return cleaned.trimmed();
}

QString printableAsciiOnly(const QString &text)
{
    QString plain = text;
    for (QChar &c : plain) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            c = QLatin1Char('_');
    }
    return plain;
}

bool hasUsablePath(const UploadFilePart &part)
{
    return part.path && !part.path->trimmed().isEmpty();
}

// Shared between the upload coroutine and the body device, which the reply may outlive.
struct UploadState
{
    std::exception_ptr error;
    qint64 sent = 0;
    qint64 total = 0;
    UploadProgress onProgress;
};

// The request body, produced as the network layer reads it: field parts, then for each file its
// head, its content (from memory or streamed from disk) and CR LF, then the closing line.
class MultipartBodyDevice : public QIODevice
{
    Q_OBJECT

public:
    struct Segment
    {
        QByteArray bytes;   // fixed bytes, when fileIndex < 0
        int fileIndex = -1; // content of that file
        bool startsFile = false;
        bool endsFile = false;
    };

    MultipartBodyDevice(std::vector<Segment> segments, std::vector<UploadFilePart> files,
                        std::shared_ptr<UploadState> state, int fileLimitMs)
        : m_segments(std::move(segments))
        , m_files(std::move(files))
        , m_state(std::move(state))
    {
        for (const Segment &segment : m_segments)
            m_remaining += segment.fileIndex >= 0 ? uploadPartLength(m_files[segment.fileIndex]) : segment.bytes.size();
        m_fileTimer.setSingleShot(true);
        m_fileTimer.setInterval(fileLimitMs);
        connect(&m_fileTimer, &QTimer::timeout, this, [this] {
            fail(std::make_exception_ptr(ApiException(QString::fromUtf8(kUploadTimeoutText), std::nullopt,
                                                      std::nullopt, true)));
        });
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_remaining + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_remaining == 0 && QIODevice::bytesAvailable() == 0; }

Q_SIGNALS:
    void startedReading();
    void finishedReading();
    void failed();

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_state->error)
            return -1;
        if (!m_started) {
            m_started = true;
            Q_EMIT startedReading();
        }
        qint64 written = 0;
        while (written < maxSize && m_segmentIndex < m_segments.size()) {
            Segment &segment = m_segments[m_segmentIndex];
            if (segment.startsFile && m_offset == 0 && !m_fileTimer.isActive())
                m_fileTimer.start();
            qint64 chunk = 0;
            if (segment.fileIndex < 0) {
                chunk = std::min<qint64>(maxSize - written, segment.bytes.size() - m_offset);
                memcpy(data + written, segment.bytes.constData() + m_offset, size_t(chunk));
                m_offset += chunk;
                if (m_offset >= segment.bytes.size())
                    nextSegment(segment);
            } else {
                chunk = readFileContent(segment, data + written, maxSize - written);
                if (chunk < 0)
                    return -1;
                if (chunk == 0)
                    continue;  // the file's content is complete; moved to the next segment
            }
            written += chunk;
            m_remaining -= chunk;
        }
        if (m_segmentIndex >= m_segments.size() && !m_finished) {
            m_finished = true;
            QMetaObject::invokeMethod(this, [this] { Q_EMIT finishedReading(); }, Qt::QueuedConnection);
        }
        return written;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void nextSegment(const Segment &segment)
    {
        if (segment.endsFile)
            m_fileTimer.stop();
        ++m_segmentIndex;
        m_offset = 0;
    }

    // Content of one file; 0 when it is complete (and the next segment is current), -1 on failure.
    qint64 readFileContent(Segment &segment, char *data, qint64 maxSize)
    {
        const UploadFilePart &part = m_files[segment.fileIndex];
        const qint64 length = uploadPartLength(part);
        qint64 chunk = 0;
        if (part.bytes) {
            chunk = std::min<qint64>(maxSize, length - m_offset);
            memcpy(data, part.bytes->constData() + m_offset, size_t(chunk));
        } else {
            if (!m_file) {
                if (!hasUsablePath(part)) {
                    fail(std::make_exception_ptr(ApiException(QString::fromUtf8(kBadPathText))));
                    return -1;
                }
                m_file = std::make_unique<QFile>(*part.path);
                if (!m_file->open(QIODevice::ReadOnly)) {
                    fail(std::make_exception_ptr(TransportError(TransportFailureKind::FileSystem, m_file->errorString())));
                    return -1;
                }
            }
            chunk = m_file->read(data, std::min({maxSize, length - m_offset, kFileChunkSize}));
            if (chunk < 0) {
                fail(std::make_exception_ptr(TransportError(TransportFailureKind::FileSystem, m_file->errorString())));
                return -1;
            }
        }
        if (chunk > 0) {
            m_offset += chunk;
            m_state->sent += chunk;
            report();
        }
        if (m_offset < length && chunk > 0)
            return chunk;
        // The file said it was done (or ended early): its count must be its length exactly.
        const bool longer = m_file && m_offset >= length && !m_file->read(1).isEmpty();
        if (m_offset != length || longer) {
            fail(std::make_exception_ptr(ApiException(QString::fromUtf8(kIncompleteText))));
            return -1;
        }
        m_file.reset();
        nextSegment(segment);
        return chunk;
    }

    void report()
    {
        if (!m_state->onProgress)
            return;
        try {
            m_state->onProgress(std::clamp<qint64>(m_state->sent, 0, m_state->total), m_state->total);
        } catch (...) {
        }
    }

    void fail(std::exception_ptr error)
    {
        if (m_state->error)
            return;
        m_state->error = error;
        m_fileTimer.stop();
        QMetaObject::invokeMethod(this, [this] { Q_EMIT failed(); }, Qt::QueuedConnection);
    }

    std::vector<Segment> m_segments;
    std::vector<UploadFilePart> m_files;
    std::shared_ptr<UploadState> m_state;
    std::unique_ptr<QFile> m_file;
    QTimer m_fileTimer;
    size_t m_segmentIndex = 0;
    qint64 m_offset = 0;
    qint64 m_remaining = 0;
    bool m_started = false;
    bool m_finished = false;
};

QByteArray newBoundary()
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return "----oaapp" + QByteArray::number(qint64(micros));
}

} // namespace

qint64 uploadPartLength(const UploadFilePart &part)
{
    if (part.bytes)
        return part.bytes->size();
    return part.declaredLength.value_or(0);
}

QByteArray multipartFieldPart(const QByteArray &boundary, const QString &name, const QString &value)
{
    return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\""
        + withoutLineBreaksAndQuotes(name).toUtf8() + "\"\r\n" + "\r\n" + value.trimmed().toUtf8() + "\r\n";
}

QByteArray multipartFileHead(const QByteArray &boundary, const UploadFilePart &part)
{
    const QString cleanName = withoutLineBreaksAndQuotes(part.fileName);
    const QByteArray plainName = printableAsciiOnly(cleanName).toLatin1();
    const QByteArray encodedName = cleanName.toUtf8().toPercentEncoding(QByteArray("!*'()"));
    return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\""
        + withoutLineBreaksAndQuotes(part.fieldName).toUtf8() + "\"; filename=\"" + plainName
        + "\"; filename*=UTF-8''" + encodedName + "\r\n" + "Content-Type: " + part.contentType.toUtf8() + "\r\n"
        + "\r\n";
}

QByteArray multipartClosingLine(const QByteArray &boundary)
{
    return "--" + boundary + "--\r\n";
}

QCoro::Task<Json> sendMultipart(ApiClient &client, QString path, FormFields fields, std::vector<UploadFilePart> files,
                                UploadProgress onProgress)
{
    detail::ReplyReleaser release;
    auto state = std::make_shared<UploadState>();
    try {
        for (const UploadFilePart &part : files) {
            if (uploadPartLength(part) < 1)
                throw ApiException(QString::fromUtf8(kEmptyFileText));
            if (!part.bytes && !hasUsablePath(part))
                throw ApiException(QString::fromUtf8(kBadPathText));
        }
        if (client.isClosed())
            throw TransportError(TransportFailureKind::HttpClient, QStringLiteral("the client is closed"));

        const ApiTimeouts timeouts = client.timeouts();
        const QByteArray boundary = newBoundary();
        std::vector<MultipartBodyDevice::Segment> segments;
        for (const auto &[name, value] : fields) {
            if (value && !value->trimmed().isEmpty())
                segments.push_back({multipartFieldPart(boundary, name, *value)});
        }
        state->onProgress = std::move(onProgress);
        for (int i = 0; i < int(files.size()); ++i) {
            MultipartBodyDevice::Segment head{multipartFileHead(boundary, files[i])};
            head.startsFile = true;
            segments.push_back(head);
            segments.push_back({QByteArray(), i});
            MultipartBodyDevice::Segment tail{QByteArray("\r\n")};
            tail.endsFile = true;
            segments.push_back(tail);
            state->total += uploadPartLength(files[i]);
        }
        segments.push_back({multipartClosingLine(boundary)});

        QNetworkRequest request = detail::newRoadRequest(client, buildRequestUri(client, path));
        request.setRawHeader("content-type", "multipart/form-data; boundary=" + boundary);
        auto *body = new MultipartBodyDevice(std::move(segments), files, state, timeouts.uploadFileMs);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->bytesAvailable());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        body->open(QIODevice::ReadOnly);

        if (state->onProgress)
            state->onProgress(0, state->total);

        QNetworkReply *reply = client.network()->post(request, body);
        body->setParent(reply);
        release.reply = reply;
        auto *tracker = new detail::ReplyTracker(reply);
        QPointer<detail::ReplyTracker> trackerGuard = tracker;
        QObject::connect(body, &MultipartBodyDevice::startedReading, tracker, &detail::ReplyTracker::markSent);
        QObject::connect(body, &MultipartBodyDevice::finishedReading, tracker, &detail::ReplyTracker::markBodySent);
        QObject::connect(body, &MultipartBodyDevice::failed, reply, [reply] { reply->abort(); });

        const auto throwIfFailed = [&state] {
            if (state->error)
                std::rethrow_exception(state->error);
        };
        if (!co_await detail::StageAwaiter(trackerGuard, detail::ReplyStage::Sent, timeouts.connectMs)) {
            throwIfFailed();
            throw ApiException(QString::fromUtf8(kConnectTimeoutText), std::nullopt, std::nullopt, true);
        }
        // Each file's own limit runs inside the body; the stage waits as long as the files take.
        co_await detail::StageAwaiter(trackerGuard, detail::ReplyStage::BodySent, -1);
        throwIfFailed();
        const detail::RawReply raw = co_await detail::readReply(release.reply, trackerGuard, timeouts, false);
        throwIfFailed();
        co_return parseApiResponse(raw.status, detail::decodeUtf8Strict(raw.body));
    } catch (...) {
        if (release.reply)
            release.reply->abort();
        // A failure of the body itself explains whatever the aborted exchange reported.
        throw mapTransportError(state->error ? state->error : std::current_exception());
    }
}

QCoro::Task<Json> uploadMultipart(ApiClient &client, QString path, FormFields fields, std::vector<UploadFilePart> files,
                                  UploadProgress onProgress)
{
    co_return requireJsonMap(
        co_await sendMultipart(client, std::move(path), std::move(fields), std::move(files), std::move(onProgress)));
}

} // namespace kestrin::backend

#include "multipart_upload.moc"
