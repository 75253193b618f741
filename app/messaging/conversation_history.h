#pragma once
// Where a conversation's messages come from: the messaging client's local store (desktop layout,
// while the persistent cache is on) or the backend. A failure or a time-out of the local path turns
// the persistent cache off for the session, after which everything loads from the backend.

#include "app/messaging/im_event.h"
#include "app/messaging/im_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace kestrin::messaging {

class ImConnectionService;

struct WuKongImSyncResult {
    bool ok = false;  // the client answered with a page
    QList<WuKongImMessage> messages;
    bool more = false;
};

// Answers once: the client's page, or the empty result after the service's channel-sync time-out
// (20 s), which also turns the persistent cache off. Never throws.
QCoro::Task<WuKongImSyncResult> syncChannelThroughLibrary(ImConnectionService &service, QString channelId,
                                                          int channelType, int limit, int direction, qint64 startSeq);
// Stored messages before beforeSeq (2 or more); never throws.
QCoro::Task<QList<WuKongImMessage>> readOlderLocalMessages(ImConnectionService &service, qint64 beforeSeq,
                                                           QString channelId, int channelType);
// The newest stored messages; never throws.
QCoro::Task<QList<WuKongImMessage>> readRecentLocalMessages(ImConnectionService &service, QString channelId,
                                                            int channelType);
// The page for the conversation page; errors of the backend path reach the caller.
QCoro::Task<MessagePage> loadMessagePage(ImConnectionService &service, ImRepository &repository, bool desktopLayout,
                                         QString channelId, int channelType, int direction, int limit, qint64 startSeq);
// The sequence of a recall command ({"cmd":"message_recall","messageSeq":…}), else 0.
qint64 parseRecallCommand(const QString &text);

}  // namespace kestrin::messaging
