#include "app/messaging/centre_records.h"

#include "app/messaging/message_content.h"
#include "app/messaging/message_display.h"
#include "app/messaging/trimmed_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace kestrin::messaging {

using backend::asStringKeyedMap;
using backend::jsonAt;
using backend::readIntValue;
using backend::textOrNull;

namespace {

QString centreFirstText(std::initializer_list<std::optional<QString>> candidates, const QString &fallback)
{
    for (const auto &candidate : candidates)
        if (candidate)
            return *candidate;
    return fallback;
}

// The elements of a list value parsed one by one; anything but a list gives nothing.
template <typename Record, typename Parse>
QList<Record> centreParseList(const backend::Json &value, Parse parse)
{
    QList<Record> records;
    if (!value.is_array())
        return records;
    records.reserve(qsizetype(value.size()));
    for (const backend::Json &element : value)
        if (std::optional<Record> record = parse(element))
            records.append(std::move(*record));
    return records;
}

}  // namespace

QString conversationPreviewText(const backend::Json &latestMessage, const QString &fallback)
{
    const QString fallbackText = fallback.trimmed().isEmpty() ? QStringLiteral("暂无消息") : fallback.trimmed();
    const backend::Json &message = latestMessage;
    if (!message.is_object() || message.empty())
        return fallbackText;
    const int type = backend::intIfFits(readIntValue(jsonAt(message, "type"))).value_or(1);
    // A message without any text previews as "暂无消息"; the conversation's own summary is better.
    const QString text = parseMessageContent(jsonAt(message, "contentObject"), message, type, {}).text.trimmed();
    return text.isEmpty() || text == QStringLiteral("暂无消息") ? fallbackText : text;
}

std::optional<ConversationSummary> parseConversationSummary(const backend::Json &value)
{
    const backend::Json &map = value;
    const std::optional<QString> channelId = textOrNull(jsonAt(map, "channelId"));
    if (!channelId)
        return std::nullopt;
    ConversationSummary summary;
    summary.channelId = *channelId;
    summary.channelType = backend::intIfFits(readIntValue(jsonAt(map, "channelType"))).value_or(1);
    const backend::Json &peer = jsonAt(map, "peer");
    if (std::optional<QString> name = textOrNull(jsonAt(peer, "name")))
        summary.title = std::move(*name);
    else
        summary.title = (summary.channelType == 2 ? QStringLiteral("群聊") : QStringLiteral("用户")) + *channelId;
    summary.preview =
        conversationPreviewText(jsonAt(map, "latestMessage"), trimmedText(jsonAt(map, "lastMessageSummary")));
    summary.unreadCount = readIntValue(jsonAt(map, "unread")).value_or(0);
    summary.lastMessageAt = readTimestampMillis(jsonAt(map, "timestamp"));
    summary.lastMsgSeq = readIntValue(jsonAt(map, "lastMsgSeq")).value_or(0);
    summary.readToMsgSeq = readIntValue(jsonAt(map, "readedToMsgSeq")).value_or(0);
    summary.pinned = readBoolFlag(jsonAt(map, "pinned"));
    summary.scopeType = textOrNull(jsonAt(map, "scopeType")).value_or(QStringLiteral("ORGANIZATION"));
    summary.sourceOrgId = readIntValue(jsonAt(map, "sourceOrgId"));
    if (summary.channelType == 1) {
        bool ok = false;
        const qint64 peerId = channelId->toLongLong(&ok);
        if (ok)
            summary.peerUserId = peerId;
    }
    summary.avatarUrl = textOrNull(jsonAt(peer, "avatar"));
    return summary;
}

std::optional<SystemNotice> parseSystemNotice(const backend::Json &value)
{
    const backend::Json &map = value;
    const std::optional<qint64> id = readIntValue(jsonAt(map, "id"));
    if (!id)
        return std::nullopt;
    SystemNotice notice;
    notice.id = *id;
    notice.title = textOrNull(jsonAt(map, "title")).value_or(QStringLiteral("系统通知"));
    notice.content = textOrNull(jsonAt(map, "content")).value_or(QString());
    notice.read = readBoolFlag(jsonAt(map, "read"));
    notice.createTime = textOrNull(jsonAt(map, "createTime"));
    notice.readTime = textOrNull(jsonAt(map, "readTime"));
    notice.linkType = textOrNull(jsonAt(map, "linkType")).value_or(QStringLiteral("NONE"));
    notice.linkValue = textOrNull(jsonAt(map, "linkValue"));
    notice.bizType = textOrNull(jsonAt(map, "bizType"));
    notice.bizKey = textOrNull(jsonAt(map, "bizKey"));
    return notice;
}

std::optional<ContactEntry> parseOrgMember(const backend::Json &value, const QString &currentUserId)
{
    const backend::Json &element = value;
    const backend::Json &user = jsonAt(element, "user");
    std::optional<qint64> id = readIntValue(jsonAt(user, "id"));
    if (!id)
        id = readIntValue(jsonAt(user, "userId"));
    if (!id)
        return std::nullopt;
    // The id's decimal text, compared and used without making a text per member.
    char idDigits[24];
    const QLatin1String idText(idDigits, std::to_chars(std::begin(idDigits), std::end(idDigits), *id).ptr);
    if (currentUserId == idText)
        return std::nullopt;
    ContactEntry entry;
    entry.userId = *id;
    if (std::optional<QString> name = textOrNull(jsonAt(user, "name")))
        entry.name = std::move(*name);
    else if (std::optional<QString> account = textOrNull(jsonAt(user, "account")))
        entry.name = std::move(*account);
    else
        entry.name = QStringLiteral("用户") + idText;
    entry.orgName = textOrNull(jsonAt(jsonAt(element, "org"), "name"));
    entry.deptName = textOrNull(jsonAt(jsonAt(element, "dept"), "name"));
    // Posts joined by "、", then the phone, joined by " · ", into one text.
    QString subtitle;
    const backend::Json &postList = jsonAt(element, "posts");
    if (postList.is_array()) {
        for (const backend::Json &post : postList) {
            if (const auto name = textOrNull(jsonAt(post, "name"))) {
                if (!subtitle.isEmpty())
                    subtitle += QStringLiteral("、");
                subtitle += *name;
            }
        }
    }
    std::optional<QString> phone = textOrNull(jsonAt(user, "phone"));
    if (!phone)
        phone = textOrNull(jsonAt(user, "mobile"));
    if (phone) {
        if (!subtitle.isEmpty())
            subtitle += QStringLiteral(" · ");
        subtitle += *phone;
    }
    entry.subtitle = std::move(subtitle);
    entry.avatarUrl = textOrNull(jsonAt(user, "avatar"));
    return entry;
}

std::optional<ContactEntry> parseFriendContact(const backend::Json &value)
{
    const backend::Json &element = value;
    const backend::Json &user = jsonAt(element, "user");
    std::optional<qint64> id = readIntValue(jsonAt(element, "friendUserId"));
    if (!id)
        id = readIntValue(jsonAt(user, "userId"));
    if (!id)
        return std::nullopt;
    ContactEntry entry;
    entry.userId = *id;
    const std::optional<QString> account = textOrNull(jsonAt(user, "account"));
    entry.name = centreFirstText({textOrNull(jsonAt(user, "name")), account},
                                 QStringLiteral("用户") + QString::number(*id));
    entry.subtitle = account ? QStringLiteral("账号：") + *account : QString();
    entry.orgName = textOrNull(jsonAt(user, "orgName"));
    entry.avatarUrl = textOrNull(jsonAt(user, "avatar"));
    return entry;
}

std::optional<FriendRequest> parseFriendRequest(const backend::Json &value, bool outgoing)
{
    const backend::Json &element = value;
    const std::optional<qint64> id = readIntValue(jsonAt(element, "relationId"));
    const std::optional<qint64> partyId =
        readIntValue(jsonAt(element, outgoing ? "targetUserId" : "requesterUserId"));
    if (!id || !partyId)
        return std::nullopt;
    const backend::Json &party = jsonAt(element, outgoing ? "target" : "requester");
    FriendRequest request;
    request.id = *id;
    request.userId = *partyId;
    request.outgoing = outgoing;
    request.name = centreFirstText({textOrNull(jsonAt(party, "name")), textOrNull(jsonAt(party, "account"))},
                                   QStringLiteral("用户") + QString::number(*partyId));
    request.avatarUrl = textOrNull(jsonAt(party, "avatar"));
    QStringList parts{outgoing ? QStringLiteral("你发起的好友申请") : QStringLiteral("对方发起的好友申请")};
    if (const auto orgName = textOrNull(jsonAt(party, "orgName")))
        parts.append((outgoing ? QStringLiteral("对方企业") : QStringLiteral("来自")) + QStringLiteral("：") + *orgName);
    if (const auto remark = textOrNull(jsonAt(element, "remark")))
        parts.append(QStringLiteral("附言：") + *remark);
    request.requestedAt = textOrNull(jsonAt(element, "requestedAt"));
    if (request.requestedAt)
        parts.append(formatDateTextLabel(*request.requestedAt));
    request.summary = parts.join(QStringLiteral(" · "));
    request.status = textOrNull(jsonAt(element, "status")).value_or(QStringLiteral("PENDING")).toUpper();
    request.requestedAtMillis = epochMillisOf(request.requestedAt);
    return request;
}

std::optional<FriendSearchResult> parseFriendSearchResult(const backend::Json &value)
{
    const backend::Json data = asStringKeyedMap(value);
    if (data.empty())
        return std::nullopt;
    FriendSearchResult result;
    result.relationStatus = textOrNull(jsonAt(data, "relationStatus")).value_or(QStringLiteral("NONE"));
    const backend::Json user = asStringKeyedMap(jsonAt(data, "user"));
    if (const std::optional<qint64> id = readIntValue(jsonAt(user, "userId"))) {
        FriendSearchUser found;
        found.userId = *id;
        found.account = textOrNull(jsonAt(user, "account"));
        found.name = centreFirstText({textOrNull(jsonAt(user, "name")), found.account},
                                     QStringLiteral("用户") + QString::number(*id));
        found.avatarUrl = textOrNull(jsonAt(user, "avatar"));
        found.orgName = textOrNull(jsonAt(user, "orgName"));
        result.user = found;
    }
    return result;
}

namespace {

// A map gives the first non-empty of its "value", "label" and "name"; anything else its own text.
std::optional<QString> centreOptionText(const backend::Json &value)
{
    if (value.is_object()) {
        for (const char *key : {"value", "label", "name"})
            if (const auto text = textOrNull(jsonAt(value, key)))
                return text;
        return std::nullopt;
    }
    return textOrNull(value);
}

QStringList centreTextList(const backend::Json &value)
{
    QStringList texts;
    if (!value.is_array())
        return texts;
    for (const backend::Json &element : value) {
        const QString text = trimmedText(element);
        if (!text.isEmpty())
            texts.append(backend::jsonTextForm(element).value_or(QString()));
    }
    return texts;
}

}  // namespace

std::optional<ImUserProfile> parseImUserProfile(const backend::Json &value, qint64 userId)
{
    const backend::Json data = asStringKeyedMap(value);
    if (data.empty())
        return std::nullopt;
    ImUserProfile profile;
    profile.name = textOrNull(jsonAt(data, "name")).value_or(QStringLiteral("用户") + QString::number(userId));
    profile.account = textOrNull(jsonAt(data, "account"));
    profile.avatarUrl = textOrNull(jsonAt(data, "avatar"));
    profile.orgName = textOrNull(jsonAt(data, "orgName"));
    profile.phone = textOrNull(jsonAt(data, "phone"));
    profile.email = textOrNull(jsonAt(data, "email"));
    profile.remark = textOrNull(jsonAt(data, "remark"));
    profile.gender = centreOptionText(jsonAt(data, "gender"));
    profile.currentOrgName = textOrNull(jsonAt(data, "currentOrgName"));
    if (!profile.currentOrgName)
        profile.currentOrgName = profile.orgName;
    profile.deptName = textOrNull(jsonAt(data, "deptName"));
    profile.currentDeptName = textOrNull(jsonAt(data, "currentDeptName"));
    if (!profile.currentDeptName)
        profile.currentDeptName = profile.deptName;
    profile.postNames = centreTextList(jsonAt(data, "postNames"));
    profile.currentPostNames = centreTextList(jsonAt(data, "currentPostNames"));
    return profile;
}

void sortConversationSummaries(QList<ConversationSummary> &conversations)
{
    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const ConversationSummary &a, const ConversationSummary &b) {
                         if (a.pinned != b.pinned)
                             return a.pinned;
                         return a.lastMessageAt > b.lastMessageAt;
                     });
}

MessageCentreSnapshot assembleMessageCentreSnapshot(const SnapshotReplies &replies, const QString &currentUserId,
                                                    const std::optional<QString> &currentOrgName)
{
    MessageCentreSnapshot snapshot;
    snapshot.conversations = centreParseList<ConversationSummary>(
        jsonAt(jsonAt(replies.conversations, "data"), "conversations"), parseConversationSummary);
    sortConversationSummaries(snapshot.conversations);
    snapshot.notices = centreParseList<SystemNotice>(jsonAt(replies.notices, "data"), parseSystemNotice);
    snapshot.noticeUnreadCount = readIntValue(jsonAt(replies.noticeUnreadCount, "data")).value_or(0);
    const QList<ContactEntry> members = centreParseList<ContactEntry>(
        jsonAt(replies.orgMembers, "data"),
        [&](const backend::Json &element) { return parseOrgMember(element, currentUserId); });
    QList<ContactEntry> friends = centreParseList<ContactEntry>(jsonAt(replies.friends, "data"), parseFriendContact);
    snapshot.friendRequests = centreParseList<FriendRequest>(
        jsonAt(replies.incomingRequests, "data"), [](const backend::Json &e) { return parseFriendRequest(e, false); });
    snapshot.friendRequests += centreParseList<FriendRequest>(
        jsonAt(replies.outgoingRequests, "data"), [](const backend::Json &e) { return parseFriendRequest(e, true); });
    std::stable_sort(snapshot.friendRequests.begin(), snapshot.friendRequests.end(),
                     [](const FriendRequest &a, const FriendRequest &b) {
                         return a.requestedAtMillis > b.requestedAtMillis;
                     });

    QSet<qint64> knownUserIds;
    QList<ContactGroup> groups;
    QHash<QString, qsizetype> groupIndex;
    const auto appendToGroup = [&](const QString &label, ContactEntry entry) {
        auto found = groupIndex.constFind(label);
        if (found == groupIndex.constEnd()) {
            found = groupIndex.insert(label, groups.size());
            groups.append(ContactGroup{label, {}});
        }
        groups[*found].members.append(std::move(entry));
    };
    for (const ContactEntry &member : members) {
        knownUserIds.insert(member.userId);
        const QString dept = member.deptName.value_or(QString()).trimmed();
        appendToGroup(dept.isEmpty() ? kUnassignedDepartmentLabel : dept, member);
    }
    for (const ContactEntry &friendEntry : friends)
        knownUserIds.insert(friendEntry.userId);
    const bool personalSpace = currentOrgName.value_or(QString()).trimmed().isEmpty();
    for (const ConversationSummary &conversation : snapshot.conversations) {
        if (conversation.channelType != 1 || !conversation.peerUserId)
            continue;
        const bool known = knownUserIds.contains(*conversation.peerUserId);
        knownUserIds.insert(*conversation.peerUserId);
        if (known || !personalSpace)
            continue;
        ContactEntry peer;
        peer.userId = *conversation.peerUserId;
        peer.name = conversation.title;
        peer.subtitle = QStringLiteral("最近会话联系人");
        peer.orgName = currentOrgName;
        peer.avatarUrl = conversation.avatarUrl;
        appendToGroup(kRecentContactsLabel, std::move(peer));
    }
    const auto byName = [](const ContactEntry &a, const ContactEntry &b) { return codeUnitLess(a.name, b.name); };
    for (ContactGroup &group : groups)
        std::stable_sort(group.members.begin(), group.members.end(), byName);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ContactGroup &a, const ContactGroup &b) { return codeUnitLess(a.label, b.label); });
    snapshot.contactGroups = std::move(groups);
    std::stable_sort(friends.begin(), friends.end(), byName);
    snapshot.friends = std::move(friends);
    return snapshot;
}

}  // namespace kestrin::messaging
