#include "app/backend/reply_size_cap.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace kestrin::backend {

namespace {

constexpr char kPassedCapProperty[] = "kestrinPassedSizeCap";

void abortOverCap(QNetworkReply *reply)
{
    if (reply->property(kPassedCapProperty).toBool())
        return;
    reply->setProperty(kPassedCapProperty, true);
    QTimer::singleShot(0, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

}  // namespace

void capReplySize(QNetworkReply *reply, qint64 capBytes)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, capBytes] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > capBytes)
            abortOverCap(reply);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, capBytes](qint64 received, qint64) {
        if (received > capBytes)
            abortOverCap(reply);
    });
}

bool replyPassedSizeCap(const QNetworkReply *reply) { return reply->property(kPassedCapProperty).toBool(); }

}  // namespace kestrin::backend
