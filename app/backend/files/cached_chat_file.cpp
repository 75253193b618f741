#include "app/backend/files/cached_chat_file.h"

#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/media_cache.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QWidget>

#include <memory>
#include <optional>

namespace kestrin::backend {

namespace {

// The lookup touches the disk (and drops stale files), so it runs on a worker. No result means
// the lookup failed.
QFuture<std::optional<bool>> cachedFileExists(backend::MediaCache *cache, QString key)
{
    auto promise = std::make_shared<QPromise<std::optional<bool>>>();
    QFuture<std::optional<bool>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, cache, key] {
        std::optional<bool> exists;
        try {
            const std::optional<QString> held = cache->lookup(key);
            exists = held.has_value() && QFileInfo::exists(*held);
        } catch (...) {
        }
        promise->addResult(exists);
        promise->finish();
    });
    return future;
}

}  // namespace

QCoro::Task<> checkCachedChatFile(QWidget *view, backend::ChatFileDownloadState *state,
                                  backend::ChatFileMessage message, backend::MediaCache *cache)
{
    if (!view || !state)
        co_return;
    QPointer<QWidget> viewGuard = view;
    QPointer<backend::ChatFileDownloadState> stateGuard = state;
    if (state->downloaded) {
        state->downloaded = false;
        state->notifyChanged();
    }
    const QString url = message.url.trimmed();
    if (url.isEmpty())
        co_return;
    if (!cache)
        cache = &backend::MediaCache::shared();
    const std::optional<bool> exists =
        co_await cachedFileExists(cache, backend::mediaCacheFileName(message.cacheScope, url));
    if (!viewGuard || !stateGuard || !exists)
        co_return;
    if (stateGuard->downloaded != *exists) {
        stateGuard->downloaded = *exists;
        stateGuard->notifyChanged();
    }
}

}  // namespace kestrin::backend
