// The message centre's snapshot work on 10,000 conversations and 10,000 organisation members:
// parsing, view records and the merge with a shown list, against a bare JSON parse of the same
// payload (the floor any reader pays).

#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/conversation_entry.h"
#include "app/messaging/centre_records.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using kestrin::backend::Json;

struct CentrePayload {
    std::string conversations;
    std::string members;
};

const CentrePayload &centrePayload()
{
    static const CentrePayload payload = [] {
        Json conversations = Json::array();
        Json members = Json::array();
        for (int i = 0; i < 10000; ++i) {
            conversations.push_back(Json{{"channelId", std::to_string(100000 + i)},
                                         {"channelType", i % 5 == 0 ? 2 : 1},
                                         {"unread", i % 7},
                                         {"lastMsgSeq", 1000 + i},
                                         {"readedToMsgSeq", 1000 + i - i % 7},
                                         {"timestamp", 1700000000 + i},
                                         {"pinned", i % 500 == 0},
                                         {"peer", Json{{"name", "会话" + std::to_string(i)}, {"avatar", "/a/" + std::to_string(i)}}},
                                         {"latestMessage", Json{{"type", 1}, {"contentObject", Json{{"text", "消息内容 " + std::to_string(i)}}}}}});
            members.push_back(Json{{"user", Json{{"id", 200000 + i}, {"name", "成员" + std::to_string(i)}, {"phone", "139"}}},
                                   {"dept", Json{{"name", "部门" + std::to_string(i % 40)}}},
                                   {"posts", Json::array({Json{{"name", "工程师"}}})}});
        }
        return CentrePayload{Json{{"code", 0}, {"data", Json{{"conversations", conversations}}}}.dump(),
                             Json{{"code", 0}, {"data", members}}.dump()};
    }();
    return payload;
}

void BM_CentreSnapshotParseViewAndMerge(benchmark::State &state)
{
    const CentrePayload &payload = centrePayload();
    // What is on screen before the refresh: the same conversations, every seventh with a local count.
    kestrin::messaging::SnapshotReplies first;
    first.conversations = Json::parse(payload.conversations);
    kestrin::message_centre::ConversationList shown = kestrin::message_centre::mergeConversations(
        kestrin::messaging::assembleMessageCentreSnapshot(first, QStringLiteral("1"), QStringLiteral("公司")).conversations, {},
        std::nullopt);
    for (qsizetype i = 0; i < shown.size(); i += 7)
        shown[i].unreadText = QStringLiteral("9");
    for (auto _ : state) {
        kestrin::messaging::SnapshotReplies replies;
        replies.conversations = Json::parse(payload.conversations);
        replies.orgMembers = Json::parse(payload.members);
        const kestrin::message_centre::CentreViewSnapshot view = kestrin::message_centre::mapCentreSnapshot(
            kestrin::messaging::assembleMessageCentreSnapshot(replies, QStringLiteral("1"), QStringLiteral("公司")));
        const kestrin::message_centre::ConversationList merged =
            kestrin::message_centre::mergeConversations(view.snapshot.conversations, shown, std::nullopt);
        benchmark::DoNotOptimize(view);
        benchmark::DoNotOptimize(merged);
    }
}

void BM_CentrePayloadBareParse(benchmark::State &state)
{
    const CentrePayload &payload = centrePayload();
    for (auto _ : state) {
        Json conversations = Json::parse(payload.conversations);
        Json members = Json::parse(payload.members);
        benchmark::DoNotOptimize(conversations);
        benchmark::DoNotOptimize(members);
    }
}

}  // namespace

BENCHMARK(BM_CentreSnapshotParseViewAndMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentrePayloadBareParse)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
