#include "app/backend/reply_size_cap.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace kestrin::backend {

namespace {

// How far a capped reply may buffer ahead of its reader: the network layer stops reading from the
// connection there until the reader has taken its bytes.
constexpr qint64 kCappedReadAheadBytes = 256 * 1024;

constexpr char kSizeCapProperty[] = "kestrinSizeCap";

// The count of a capped reply, a child of it, found through the reply's property.
class ReplySizeCap : public QObject
{
public:
    ReplySizeCap(QNetworkReply *reply, qint64 capBytes) : QObject(reply), cap(capBytes) {}

    const qint64 cap;
    qint64 received = 0;
    bool passed = false;
    bool collecting = false;
    QByteArray body;  // what a collecting reader has been given so far
};

ReplySizeCap *capOf(const QNetworkReply *reply)
{
    return static_cast<ReplySizeCap *>(reply->property(kSizeCapProperty).value<QObject *>());
}

void passCap(QNetworkReply *reply, ReplySizeCap *cap)
{
    if (cap->passed)
        return;
    cap->passed = true;
    cap->body = QByteArray();
    QTimer::singleShot(0, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

}  // namespace

QString downloadCapText(const QString &subject, qint64 capBytes)
{
    return subject + QStringLiteral("超过 %1 MB，无法下载").arg(capBytes / (1024 * 1024));
}

void capReplySize(QNetworkReply *reply, qint64 capBytes)
{
    if (capOf(reply))
        return;
    auto *cap = new ReplySizeCap(reply, capBytes);
    reply->setProperty(kSizeCapProperty, QVariant::fromValue<QObject *>(cap));
    if (reply->readBufferSize() == 0 || reply->readBufferSize() > kCappedReadAheadBytes)
        reply->setReadBufferSize(kCappedReadAheadBytes);
    // A request with a body starts inside post(), and a limit that reaches the network layer before
    // it has begun the reply is dropped there: once the request is out it is given again, before the
    // answer can come.
    QObject::connect(reply, &QNetworkReply::requestSent, cap, [reply] { reply->setReadBufferSize(reply->readBufferSize()); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, cap, [reply, cap] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > cap->cap)
            passCap(reply, cap);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, cap, [reply, cap](qint64 received, qint64) {
        if (received > cap->cap)
            passCap(reply, cap);
    });
}

QByteArray readWithinCap(QNetworkReply *reply)
{
    QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();  // an aborted reply is closed
    ReplySizeCap *cap = capOf(reply);
    if (!cap)
        return bytes;
    if (cap->passed)
        return {};
    cap->received += bytes.size();
    if (cap->received > cap->cap) {
        passCap(reply, cap);
        return {};
    }
    return bytes;
}

bool replyPassedSizeCap(const QNetworkReply *reply)
{
    const ReplySizeCap *cap = capOf(reply);
    return cap && cap->passed;
}

void collectWithinCap(QNetworkReply *reply, qint64 capBytes)
{
    capReplySize(reply, capBytes);
    ReplySizeCap *cap = capOf(reply);
    if (std::exchange(cap->collecting, true))
        return;
    QObject::connect(reply, &QNetworkReply::readyRead, cap, [reply, cap] { cap->body += readWithinCap(reply); });
}

QByteArray collectedBody(QNetworkReply *reply)
{
    ReplySizeCap *cap = capOf(reply);
    if (!cap)
        return reply->readAll();
    cap->body += readWithinCap(reply);
    return cap->passed ? QByteArray() : cap->body;
}

}  // namespace kestrin::backend
