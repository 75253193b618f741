#include "app/messaging/im_event.h"

namespace kestrin::messaging {

WuKongImMessage toWuKongImMessage(const im::WkMessage &message, const QString &serviceUid, qint64 nowMs)
{
    WuKongImMessage out;
    out.clientMsgNo = message.clientMsgNo;
    out.messageId = message.messageId;
    out.messageSeq = message.messageSeq;
    out.channelId = message.channelId;
    out.channelType = message.channelType;
    out.contentType = message.contentType;
    out.content = message.content;
    const QString display = im::wkDisplayText(message.contentType, message.content).trimmed();
    out.text = display.isEmpty() ? message.content : display;
    out.fromUid = message.fromUid;
    out.mine = message.fromUid == serviceUid;
    qint64 timestamp = message.timestamp;
    if (timestamp <= 1000000000000LL)
        timestamp *= 1000;
    if (timestamp <= 0)
        timestamp = out.mine ? nowMs : 0;
    out.timestamp = timestamp;
    return out;
}

}  // namespace kestrin::messaging
