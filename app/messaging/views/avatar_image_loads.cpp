#include "app/messaging/views/avatar_image_loads.h"

#include "app/backend/views/network_image_cache.h"
#include "app/messaging/views/im_avatar_painter.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QPixmap>

namespace kestrin::messaging {

AvatarImageLoads::AvatarImageLoads(QObject *parent) : QObject(parent) {}

AvatarImageLoads::~AvatarImageLoads()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_pending)) {
        if (!reply)
            continue;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void AvatarImageLoads::request(const ImAvatarLook &look)
{
    for (const QString &url : avatarImageUrls(look))
        requestUrl(url);
}

void AvatarImageLoads::requestUrl(const QString &url)
{
    if (url.isEmpty() || m_pending.contains(url) || m_failed.contains(url) || backend::findCachedNetworkImage(url))
        return;
    QNetworkReply *reply = backend::fetchNetworkImage(url);
    if (!reply) {  // not an http(s) address: never fetched
        m_failed.insert(url);
        return;
    }
    m_pending.insert(url, reply);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { onFinished(url, reply); });
}

void AvatarImageLoads::onFinished(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    m_pending[url] = nullptr;  // still pending while the picture decodes
    auto decode = [](QPointer<AvatarImageLoads> self, QString url, QByteArray bytes) -> QCoro::Task<> {
        QCoro::Task<QPixmap> cached = backend::cacheNetworkImage(url, std::move(bytes));
        const bool loaded = !(co_await std::move(cached)).isNull();
        if (!self)
            co_return;
        self->m_pending.remove(url);
        if (!loaded)
            self->m_failed.insert(url);
        Q_EMIT self->pictureSettled(url, loaded);
    };
    decode(QPointer<AvatarImageLoads>(this), url, backend::networkImageBytes(reply));
}

}  // namespace kestrin::messaging
