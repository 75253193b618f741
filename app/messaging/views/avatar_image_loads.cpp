/*
 * Fetches avatar pictures into the shared cache and signals their owners when an address settles.
 * An address enters m_pending with its reply, stays there with a null reply while the bytes
 * decode, and leaves with its result: cached, or paused in m_failed. A delegate can therefore ask
 * for the same look on every repaint without starting a second download beside the first.
 */
#include "app/messaging/views/avatar_image_loads.h"

#include "app/backend/views/network_image_cache.h"
#include "app/messaging/views/im_avatar_painter.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QPixmap>
#include <QWidget>

namespace kestrin::messaging {

AvatarImageLoads::AvatarImageLoads(QObject *parent) : QObject(parent), m_failed(new backend::PictureRetryPause(this))
{
    connect(m_failed, &backend::PictureRetryPause::ended, this, &AvatarImageLoads::retryDue);
}

void AvatarImageLoads::repaintOnChange(QWidget *viewport)
{
    const auto repaint = [viewport] { viewport->update(); };
    connect(this, &AvatarImageLoads::pictureSettled, viewport, repaint);
    connect(this, &AvatarImageLoads::retryDue, viewport, repaint);
}

void AvatarImageLoads::followLook(QWidget *owner, std::function<ImAvatarLook()> look)
{
    connect(this, &AvatarImageLoads::pictureSettled, owner, [owner] { owner->update(); });
    connect(this, &AvatarImageLoads::retryDue, owner, [this, owner, look = std::move(look)] {
        if (owner->isVisible())
            request(look());
    });
}

AvatarImageLoads::~AvatarImageLoads()
{
    // abort() emits finished synchronously, so the reply is disconnected first; otherwise
    // onFinished would run on an object being destroyed. Null entries are decoding and have no
    // reply left to stop.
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
    if (url.isEmpty() || m_pending.contains(url) || m_failed->pausing(url) || m_neverFetched.contains(url) ||
        backend::findCachedNetworkImage(url))
        return;
    QNetworkReply *reply = backend::fetchNetworkImage(url);
    if (!reply) {
        m_neverFetched.insert(url);
        return;
    }
    m_pending.insert(url, reply);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { onFinished(url, reply); });
}

void AvatarImageLoads::onFinished(const QString &url, QNetworkReply *reply)
{
    reply->deleteLater();
    m_pending[url] = nullptr;  // still pending while the picture decodes
    // The lambda captures nothing because the coroutine can outlive it: parameters are copied into
    // the coroutine frame, while captures would dangle once onFinished returns.
    auto decode = [](QPointer<AvatarImageLoads> self, QString url, QByteArray bytes) -> QCoro::Task<> {
        QCoro::Task<QPixmap> cached = backend::cacheNetworkImage(url, std::move(bytes));
        const bool loaded = !(co_await std::move(cached)).isNull();
        if (!self)
            co_return;
        // The bookkeeping comes before the signal, so a slot that asks for the address again meets
        // no stale pending entry.
        self->m_pending.remove(url);
        if (loaded)
            self->m_failed->forget(url);
        else
            self->m_failed->markFailed(url);
        Q_EMIT self->pictureSettled(url, loaded);
    };
    decode(QPointer<AvatarImageLoads>(this), url, backend::networkImageBytes(reply));
}

}  // namespace kestrin::messaging
