#pragma once
// What the messaging service publishes: connection changes and messages, as immutable snapshots.

#include "app/messaging/im/wk_message.h"
#include "app/ui/app_enums.h"

#include <QString>

#include <optional>

namespace kestrin::messaging {

using kestrin::ui::WuKongImConnectionPhase;
using kestrin::ui::WuKongImEventKind;

// One message of the client library, as listeners outside the library see it.
struct WuKongImMessage {
    QString clientMsgNo;
    QString messageId;
    qint64 messageSeq = 0;
    QString channelId;
    int channelType = 0;
    int contentType = 0;
    QString text;     // display text, trimmed; the raw content when that is empty
    QString content;  // the content JSON as stored
    QString fromUid;
    qint64 timestamp = 0;  // ms since the epoch
    bool mine = false;

    bool operator==(const WuKongImMessage &) const = default;
};

struct WuKongImEvent {
    WuKongImEventKind kind = WuKongImEventKind::connection;
    std::optional<WuKongImMessage> message;  // received and refreshed
    std::optional<int> status;               // connection
    std::optional<int> reason;               // connection
};

// serviceUid: the service's IM uid (empty when none); nowMs: the current time.
WuKongImMessage toWuKongImMessage(const im::WkMessage &message, const QString &serviceUid, qint64 nowMs);

}  // namespace kestrin::messaging
