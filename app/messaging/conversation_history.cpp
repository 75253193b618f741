#include "app/messaging/conversation_history.h"

#include "app/messaging/messaging_log.h"
#include "app/backend/app_errors.h"
#include "app/messaging/im_connection_service.h"
#include "app/messaging/trimmed_text.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QTimer>

namespace kestrin::messaging {

namespace {

QList<WuKongImMessage> toEventMessages(const QList<im::WkMessage> &rows, const QString &uid)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<WuKongImMessage> out;
    for (const im::WkMessage &row : rows)
        out.append(toWuKongImMessage(row, uid, now));
    return out;
}

// The first of the completion and the time-out answers; the other is dropped.
struct SyncAnswer {
    QPromise<WuKongImSyncResult> promise;
    bool answered = false;
    void answer(WuKongImSyncResult result)
    {
        if (answered)
            return;
        answered = true;
        promise.addResult(std::move(result));
        promise.finish();
    }
};

}  // namespace

QCoro::Task<WuKongImSyncResult> syncChannelThroughLibrary(ImConnectionService &service, QString channelId,
                                                          int channelType, int limit, int direction, qint64 startSeq)
{
    channelId = channelId.trimmed();
    if (!service.isPersistentCacheActive() || !service.isSessionReady() || channelId.isEmpty() || channelType <= 0 ||
        limit <= 0)
        co_return WuKongImSyncResult{};
    auto state = std::make_shared<SyncAnswer>();
    QFuture<WuKongImSyncResult> future = state->promise.future();
    state->promise.start();
    const QString uid = service.userId();
    const QString where = channelId + QLatin1Char('/') + QString::number(channelType);
    const QString detail = QStringLiteral(" type=") + QString::number(channelType) + QStringLiteral(" start=") +
                           QString::number(startSeq) + QStringLiteral(" mode=") + QString::number(direction);
    QPointer<ImConnectionService> guard = &service;
    QTimer::singleShot(service.settings().channelSyncTimeoutMs, &service, [state, guard, channelId, where, detail] {
        if (state->answered)
            return;
        if (guard)
            guard->disablePersistentCache(QStringLiteral("channel sync timed out for ") + where);
        writeMessagingLine(QStringLiteral("local message sync timed out: channel=") + channelId + detail);
        state->answer({});
    });
    try {
        service.client().syncChannelMessages(channelId, channelType, startSeq, 0, limit, direction,
                                             [state, uid](std::optional<im::ChannelSyncPage> page) {
                                                 WuKongImSyncResult result;
                                                 if (page) {
                                                     result.ok = true;
                                                     QList<im::WkMessage> rows;
                                                     for (const im::SyncMessage &m : page->messages)
                                                         rows.append(im::wkMessageFromSync(m));
                                                     result.messages = toEventMessages(rows, uid);
                                                     result.more = page->more == 1;
                                                 }
                                                 state->answer(std::move(result));
                                             });
    } catch (...) {
        const QString error = backend::errorTextForm(std::current_exception());
        service.disablePersistentCache(QStringLiteral("channel sync failed for ") + where + QStringLiteral(": ") + error);
        writeMessagingLine(QStringLiteral("local message sync failed: channel=") + channelId + detail + QStringLiteral(" error=") +
                  error);
        state->answer({});
    }
    co_return co_await future;
}

namespace {

QCoro::Task<QList<WuKongImMessage>> readLocal(ImConnectionService &service, QString channelId, int channelType,
                                              std::optional<qint64> beforeSeq)
{
    QPointer<ImConnectionService> guard = &service;
    const QString uid = service.userId();
    try {
        const std::optional<qint64> orderSeq = beforeSeq ? std::optional(*beforeSeq * 1000) : std::nullopt;
        const QList<im::WkMessage> rows =
            co_await service.client().queryChannelMessages(channelId, channelType, orderSeq, false);
        co_return toEventMessages(rows, uid);
    } catch (...) {
        const QString error = backend::errorTextForm(std::current_exception());
        const QString where = channelId + QLatin1Char('/') + QString::number(channelType) + QStringLiteral(": ") + error;
        if (beforeSeq) {
            if (guard)
                guard->disablePersistentCache(QStringLiteral("older read failed for ") + where);
            writeMessagingLine(QStringLiteral("local older messages failed: channel=") + channelId + QStringLiteral(" type=") +
                      QString::number(channelType) + QStringLiteral(" before=") + QString::number(*beforeSeq) +
                      QStringLiteral(" error=") + error);
        } else {
            if (guard)
                guard->disablePersistentCache(QStringLiteral("recent read failed for ") + where);
            writeMessagingLine(QStringLiteral("local recent messages failed: channel=") + channelId + QStringLiteral(" type=") +
                      QString::number(channelType) + QStringLiteral(" error=") + error);
        }
        co_return QList<WuKongImMessage>{};
    }
}

}  // namespace

QCoro::Task<QList<WuKongImMessage>> readOlderLocalMessages(ImConnectionService &service, qint64 beforeSeq,
                                                           QString channelId, int channelType)
{
    channelId = channelId.trimmed();
    if (!service.isPersistentCacheActive() || !service.isSessionReady() || channelId.isEmpty() || channelType < 1 ||
        beforeSeq < 2)
        co_return QList<WuKongImMessage>{};
    co_return co_await readLocal(service, channelId, channelType, beforeSeq);
}

QCoro::Task<QList<WuKongImMessage>> readRecentLocalMessages(ImConnectionService &service, QString channelId,
                                                            int channelType)
{
    channelId = channelId.trimmed();
    if (!service.isPersistentCacheActive() || !service.isSessionReady() || channelId.isEmpty() || channelType < 1)
        co_return QList<WuKongImMessage>{};
    co_return co_await readLocal(service, channelId, channelType, std::nullopt);
}

QCoro::Task<MessagePage> loadMessagePage(ImConnectionService &service, ImRepository &repository, bool desktopLayout,
                                         QString channelId, int channelType, int direction, int limit, qint64 startSeq)
{
    if (desktopLayout && service.isPersistentCacheActive()) {
        const WuKongImSyncResult result =
            co_await syncChannelThroughLibrary(service, channelId, channelType, limit, direction, startSeq);
        if (result.ok) {
            MessagePage page;
            for (const WuKongImMessage &message : result.messages) {
                page.messages.append(repository.chatMessageFromImMessage(message));
                if (message.messageSeq > 0) {
                    page.minSeq = page.minSeq ? std::min(*page.minSeq, message.messageSeq) : message.messageSeq;
                    page.maxSeq = page.maxSeq ? std::max(*page.maxSeq, message.messageSeq) : message.messageSeq;
                }
            }
            page.more = result.more;
            co_return page;
        }
    }
    co_return co_await repository.syncChannelMessages(channelId, channelType, direction, limit, startSeq);
}

qint64 parseRecallCommand(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    const std::optional<backend::Json> decoded = backend::decodeJsonText(text.toStdString());
    if (!decoded || !decoded->is_object())
        return 0;
    if (trimmedText(backend::jsonAt(*decoded, "cmd")) != QLatin1String("message_recall"))
        return 0;
    const backend::Json &seq = backend::jsonAt(*decoded, "messageSeq");
    if (seq.is_number_integer())
        return backend::readIntValue(seq).value_or(0);
    bool ok = false;
    const qint64 parsed = trimmedText(seq).toLongLong(&ok);
    return ok ? parsed : 0;
}

}  // namespace kestrin::messaging
