// The message centre's snapshot work on 10,000 conversations and 10,000 organisation members:
// parsing, view records and the merge with a shown list, against a bare JSON parse of the same
// payload (the floor any reader pays); then the lists' models: building them, a refresh that
// changes nothing (it must touch no row), a refresh that lifts two rows far apart to the top (it
// should cost no more than twice the one that changes nothing), one search keystroke, and
// painting a list, whose cost follows the rows on screen and not the rows listed.

#include "app/message_centre/centre_search.h"
#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/conversation_entry.h"
#include "app/message_centre/conversation_list_model.h"
#include "app/message_centre/views/contact_list_model.h"
#include "app/message_centre/views/conversation_list_filter.h"
#include "app/message_centre/views/conversation_tile_delegate.h"
#include "app/messaging/centre_records.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>

#include <array>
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

// The view records of the payload, as the models receive them after a refresh.
struct CentreViewLists {
    kestrin::message_centre::ConversationList conversations;
    QList<kestrin::message_centre::ContactGroupView> groups;
    QSet<QString> expanded;
};

const CentreViewLists &centreViewLists()
{
    static const CentreViewLists lists = [] {
        const CentrePayload &payload = centrePayload();
        kestrin::messaging::SnapshotReplies replies;
        replies.conversations = Json::parse(payload.conversations);
        replies.orgMembers = Json::parse(payload.members);
        const kestrin::message_centre::CentreViewSnapshot view = kestrin::message_centre::mapCentreSnapshot(
            kestrin::messaging::assembleMessageCentreSnapshot(replies, QStringLiteral("1"), QStringLiteral("公司")));
        CentreViewLists built;
        built.conversations = kestrin::message_centre::mergeConversations(view.snapshot.conversations, {}, std::nullopt);
        built.groups = view.contactGroups;
        for (const auto &group : built.groups)
            built.expanded.insert(group.label);  // every department open: all 10,000 people are rows
        return built;
    }();
    return lists;
}

// Rows a model reported as changed, inserted, removed or reset since the last reset of the count.
struct RowTouches {
    qint64 rows = 0;
    void follow(QAbstractItemModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex &a, const QModelIndex &b) {
            rows += b.row() - a.row() + 1;
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int a, int b) { rows += b - a + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int a, int b) { rows += b - a + 1; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this, &model] { rows += model.rowCount(); });
    }
};

void BM_CentreModelsBuild(benchmark::State &state)
{
    const CentreViewLists &lists = centreViewLists();
    for (auto _ : state) {
        kestrin::message_centre::ConversationListModel conversations;
        conversations.setConversations(lists.conversations);
        kestrin::message_centre::ContactListModel contacts;
        contacts.setRows(kestrin::message_centre::directoryRows(lists.groups, lists.expanded));
        benchmark::DoNotOptimize(conversations.rowCount() + contacts.rowCount());
    }
    state.counters["conversations"] = double(lists.conversations.size());
}

// A refresh whose snapshot equals what is shown: fresh copies of the same records reach the models.
void BM_CentreNoChangeRefresh(benchmark::State &state)
{
    const CentreViewLists &lists = centreViewLists();
    kestrin::message_centre::ConversationListModel conversations;
    conversations.setConversations(lists.conversations);
    kestrin::message_centre::ContactListModel contacts;
    contacts.setRows(kestrin::message_centre::directoryRows(lists.groups, lists.expanded));
    RowTouches touched;
    touched.follow(conversations);
    touched.follow(contacts);
    for (auto _ : state) {
        state.PauseTiming();
        kestrin::message_centre::ConversationList fresh(lists.conversations.cbegin(), lists.conversations.cend());
        state.ResumeTiming();
        conversations.setConversations(fresh);
        contacts.setRows(kestrin::message_centre::directoryRows(lists.groups, lists.expanded));
    }
    state.counters["rowsTouched"] = double(touched.rows);
    if (touched.rows != 0)
        state.SkipWithError("a refresh that changed nothing touched rows");
}

// Rows 3,000 and 6,000 of both lists lifted to the top (new messages in two conversations far
// apart), and back on the next refresh: each costs about what a refresh that changed nothing does.
void BM_CentreTwoRowsLiftedRefresh(benchmark::State &state)
{
    const CentreViewLists &lists = centreViewLists();
    const auto lifted = [](auto list) {
        const auto second = list.takeAt(6000);
        const auto first = list.takeAt(3000);
        list.prepend(second);
        list.prepend(first);
        return list;
    };
    const std::array<kestrin::message_centre::ConversationList, 2> conversationOrders{lists.conversations,
                                                                                        lifted(lists.conversations)};
    kestrin::message_centre::ConversationListModel conversations;
    conversations.setConversations(conversationOrders[0]);
    kestrin::message_centre::ContactListModel contacts;
    contacts.setRows(kestrin::message_centre::directoryRows(lists.groups, lists.expanded));
    std::size_t next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        kestrin::message_centre::ConversationList fresh(conversationOrders[next].cbegin(), conversationOrders[next].cend());
        state.ResumeTiming();
        conversations.setConversations(fresh);
        // Built in the timing, as the refresh that changes nothing builds its rows.
        const auto rows = kestrin::message_centre::directoryRows(lists.groups, lists.expanded);
        contacts.setRows(next == 1 ? lifted(rows) : rows);
        next = 1 - next;
    }
}

// One keystroke into the search field over both lists, and its undo.
void BM_CentreSearchKeystroke(benchmark::State &state)
{
    const CentreViewLists &lists = centreViewLists();
    kestrin::message_centre::ConversationListModel conversations;
    conversations.setConversations(lists.conversations);
    kestrin::message_centre::ConversationListFilter filter(&conversations, QStringLiteral("desktop-conversation-"));
    kestrin::message_centre::ContactListModel contacts;
    contacts.setRows(kestrin::message_centre::directoryRows(lists.groups, lists.expanded));
    const QString query = kestrin::message_centre::centreSearchQuery(QStringLiteral("  会话12 "));
    for (auto _ : state) {
        filter.setQuery(query);
        contacts.setRows(kestrin::message_centre::directoryRows(
            kestrin::message_centre::visibleContactGroups(lists.groups, QStringLiteral("成员12")), lists.expanded));
        state.PauseTiming();
        filter.setQuery(QString());
        contacts.setRows(kestrin::message_centre::directoryRows(lists.groups, lists.expanded));
        state.ResumeTiming();
    }
}

// Painting a 720 px high conversation list of n rows: the cost stays flat as n grows.
void BM_CentrePaintConversationList(benchmark::State &state)
{
    const CentreViewLists &lists = centreViewLists();
    kestrin::message_centre::ConversationListModel model;
    model.setConversations(lists.conversations.first(state.range(0)));
    kestrin::message_centre::ConversationListFilter filter(&model, QStringLiteral("desktop-conversation-"));
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&filter);
    view.setItemDelegate(new kestrin::message_centre::ConversationTileDelegate(&view, nullptr));
    view.resize(336, 720);
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter warmUp(&canvas);  // fonts, icons and the layout of the rows once
        view.render(&warmUp);
    }
    for (auto _ : state) {
        QPainter painter(&canvas);
        view.render(&painter);
    }
    state.counters["rows"] = double(state.range(0));
}

}  // namespace

BENCHMARK(BM_CentreSnapshotParseViewAndMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentrePayloadBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentreModelsBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentreNoChangeRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentreTwoRowsLiftedRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentreSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CentrePaintConversationList)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The list views need an application; painting runs offscreen.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
