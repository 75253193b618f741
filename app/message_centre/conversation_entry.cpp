#include "app/message_centre/conversation_entry.h"

#include "app/messaging/message_display.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kestrin::message_centre {

namespace {

constexpr qint64 kUnreadCap = 9999;

QString defaultConversationTitle(const QString &channelId, int channelType)
{
    return (channelType == 2 ? QStringLiteral("群聊") : QStringLiteral("用户")) + channelId;
}

}  // namespace

ConversationEntry conversationEntryFrom(const messaging::ConversationSummary &summary,
                                        const messaging::ConversationTimeLabels &timeLabels)
{
    ConversationEntry entry;
    entry.channelId = summary.channelId;
    entry.channelType = summary.channelType;
    entry.pinned = summary.pinned;
    entry.scopeType = summary.scopeType;
    entry.sourceOrgId = summary.sourceOrgId;
    entry.peerUserId = summary.peerUserId;
    entry.avatarUrl = summary.avatarUrl;
    entry.lastMsgSeq = summary.lastMsgSeq;
    entry.readToMsgSeq = summary.readToMsgSeq;
    const QString title = summary.title.trimmed();
    entry.title = title.isEmpty() ? defaultConversationTitle(summary.channelId, summary.channelType) : title;
    entry.avatarColor = messaging::avatarColorFor(entry.title);
    const QString preview = summary.preview.trimmed();
    entry.preview = preview.isEmpty() ? QStringLiteral("暂无消息") : preview;
    entry.timeLabel = timeLabels(summary.lastMessageAt);
    entry.subtitle = summary.channelType == 2 ? QStringLiteral("群聊会话") : QStringLiteral("单聊会话");
    if (summary.unreadCount >= 1)
        entry.unreadText = QString::number(std::min(summary.unreadCount, kUnreadCap));
    return entry;
}

ConversationEntry mergeConversationEntry(const ConversationEntry &fresh, const ConversationEntry &shown,
                                         const std::optional<QString> &selectedKey)
{
    ConversationEntry merged = fresh;
    merged.localOnly = false;
    if (!fresh.avatarItems)
        merged.avatarItems = shown.avatarItems;
    const auto keepLargerSequences = [&] {
        merged.lastMsgSeq = std::max(shown.lastMsgSeq, fresh.lastMsgSeq);
        merged.readToMsgSeq = std::max(shown.readToMsgSeq, fresh.readToMsgSeq);
        merged.localPreviewAt = shown.localPreviewAt;
    };
    if (selectedKey && fresh.key() == *selectedKey) {
        keepLargerSequences();
        merged.unreadText.reset();
        return merged;
    }
    // A count raised locally by a realtime event is kept only while this device has seen messages
    // the snapshot has not; once the snapshot caught up, its (possibly lower) count wins, so a
    // conversation read on another device does not stay unread here.
    if (shown.unreadCount() > 0 && fresh.unreadCount() < shown.unreadCount() && shown.lastMsgSeq > fresh.lastMsgSeq) {
        keepLargerSequences();
        merged.unreadText = shown.unreadText;
        return merged;
    }
    if (shown.localPreviewAt && !shown.preview.trimmed().isEmpty() && fresh.lastMsgSeq <= shown.lastMsgSeq) {
        keepLargerSequences();
        merged.preview = shown.preview;
        merged.subtitle = shown.subtitle;
        merged.timeLabel = messaging::formatConversationTime(*shown.localPreviewAt);
        return merged;
    }
    return merged;
}

ConversationList mergeConversations(const QList<messaging::ConversationSummary> &fresh,
                                    const ConversationList &shown, const std::optional<QString> &selectedKey)
{
    QHash<QString, qsizetype> shownByKey;
    shownByKey.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        shownByKey.insert(shown[i].key(), i);
    ConversationList merged;
    merged.reserve(fresh.size() + shown.size());
    QSet<QString> freshKeys;
    freshKeys.reserve(fresh.size());
    const messaging::ConversationTimeLabels timeLabels;
    for (const messaging::ConversationSummary &summary : fresh) {
        ConversationEntry entry = conversationEntryFrom(summary, timeLabels);
        const QString key = entry.key();
        freshKeys.insert(key);
        const auto found = shownByKey.constFind(key);
        merged.append(found == shownByKey.constEnd() ? std::move(entry)
                                                     : mergeConversationEntry(entry, shown[*found], selectedKey));
    }
    for (const ConversationEntry &entry : shown)
        if (entry.localOnly && !freshKeys.contains(entry.key()))
            merged.append(entry);
    return sortPinnedFirst(std::move(merged));
}

ConversationList sortPinnedFirst(ConversationList list)
{
    std::stable_partition(list.begin(), list.end(), [](const ConversationEntry &e) { return e.pinned; });
    return list;
}

ConversationList upsertConversation(ConversationList list, const ConversationEntry &entry)
{
    const QString key = entry.key();
    const auto found = std::find_if(list.begin(), list.end(), [&](const ConversationEntry &e) { return e.key() == key; });
    if (found != list.end())
        *found = entry;
    else
        list.append(entry);
    return sortPinnedFirst(std::move(list));
}

ConversationList withConversationPreview(ConversationList list, const QString &channelId, int channelType,
                                         const QString &text, qint64 nowMillis)
{
    const QString preview = text.trimmed();
    const QString id = channelId.trimmed();
    if (preview.isEmpty() || id.isEmpty())
        return list;
    const QString label = messaging::formatConversationTime(nowMillis);
    const QString key = messaging::conversationKey(id, channelType);
    const auto found = std::find_if(list.begin(), list.end(), [&](const ConversationEntry &e) { return e.key() == key; });
    ConversationEntry entry;
    if (found != list.end()) {
        entry = *found;
        list.erase(found);
    } else {
        entry.channelId = id;
        entry.channelType = channelType;
        entry.title = defaultConversationTitle(id, channelType);
        entry.avatarColor = messaging::avatarColorFor(id);
        if (channelType == 1) {
            bool ok = false;
            const qint64 peer = id.toLongLong(&ok);
            if (ok)
                entry.peerUserId = peer;
        }
    }
    entry.preview = preview;
    entry.subtitle = preview;
    entry.timeLabel = label;
    entry.localPreviewAt = nowMillis;
    entry.localOnly = false;
    list.prepend(std::move(entry));
    return list;
}

ConversationList withConversationReadLocally(ConversationList list, const QString &channelId, int channelType)
{
    const QString key = messaging::conversationKey(channelId, channelType);
    for (ConversationEntry &entry : list) {
        if (entry.key() != key)
            continue;
        if (!entry.unreadText || entry.unreadText->trimmed().isEmpty())
            break;
        entry.unreadText.reset();
        if (entry.lastMsgSeq >= 1)
            entry.readToMsgSeq = entry.lastMsgSeq;
        entry.localPreviewAt.reset();
        break;
    }
    return list;
}

qint64 sumUnreadCounts(const ConversationList &list)
{
    qint64 sum = 0;
    for (const ConversationEntry &entry : list)
        sum += std::clamp(entry.unreadCount(), qint64(0), kUnreadCap);
    return sum;
}

}  // namespace kestrin::message_centre
