// The conversation page's list on long chats: opening (first page, model build, layout of what is
// in view) with a history of 100,000 messages against one of 100, and a scroll step and a
// one-message merge with 100,000 loaded rows against 1,000, and finding a message by identity key
// with 10,000 rows against 100. Each pair should cost the same.

#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/conversation/message_list_model.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/conversation/message_row_delegate.h"
#include "app/messaging/im_connection_service.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace kestrin::messaging;

ChatMessage benchMessage(qint64 seq)
{
    ChatMessage message;
    message.clientMsgNo = QStringLiteral("c%1").arg(seq);
    message.messageId = 500000 + seq;
    message.messageSeq = seq;
    message.channelId = QStringLiteral("u7");
    message.fromUid = seq % 3 == 0 ? QStringLiteral("42") : QStringLiteral("7");
    message.mine = seq % 3 == 0;
    message.timestamp = 1700000000000 + seq * 45000;
    message.text = QStringLiteral("第 %1 条消息，内容长短不一%2").arg(seq).arg(QString(int(seq % 40), QChar(u'字')));
    return message;
}

const QList<ChatMessage> &history(int count)
{
    static std::map<int, QList<ChatMessage>> histories;
    auto &list = histories[count];
    if (list.isEmpty())
        for (int seq = 1; seq <= count; ++seq)
            list.append(benchMessage(seq));
    return list;
}

ImServiceSettings benchSettings(const QString &folder)
{
    ImServiceSettings settings;
    settings.databaseFolder = folder;
    return settings;
}

// One page state with its list view and row delegate, as the page builds them.
struct BenchPage {
    QTemporaryDir folder;
    ImConnectionService service{benchSettings(folder.path())};
    std::unique_ptr<ConversationPageState> state;
    MessageListView list;
    MessageRowDelegate *delegate = nullptr;

    BenchPage()
    {
        ConversationPageInputs inputs;
        inputs.conversation.channelId = QStringLiteral("u7");
        inputs.conversation.title = QStringLiteral("李四");
        inputs.ownName = QStringLiteral("张三");
        inputs.service = &service;
        state = std::make_unique<ConversationPageState>(inputs);
        delegate = new MessageRowDelegate(*state, &list);
        state->attachList(&list);
        list.setItemDelegate(delegate);
        list.resize(520, 640);
        list.show();
    }
};

void BM_OpenConversation(benchmark::State &state)
{
    const QList<ChatMessage> &all = history(int(state.range(0)));
    for (auto _ : state) {
        BenchPage page;
        // The first page of the desktop layout: the newest 10 messages.
        page.state->model().replaceAll(all.mid(all.size() - 10), {});
        page.list.jumpTo(page.list.maxExtent());
        QPixmap frame(page.list.viewport()->size());
        page.list.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}

void BM_ScrollStep(benchmark::State &state)
{
    BenchPage page;
    page.state->model().replaceAll(history(int(state.range(0))), {});
    page.list.jumpTo(page.list.maxExtent() / 2);
    QPixmap frame(page.list.viewport()->size());
    int direction = 1;
    for (auto _ : state) {
        page.list.jumpTo(page.list.offset() + 40 * direction);
        if (page.list.offset() <= 0 || page.list.offset() >= page.list.maxExtent())
            direction = -direction;
        page.list.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}

void BM_MergeOneMessage(benchmark::State &state)
{
    BenchPage page;
    const int loaded = int(state.range(0));
    page.state->model().replaceAll(history(loaded), {});
    page.list.jumpTo(page.list.maxExtent());
    qint64 next = loaded + 1;
    for (auto _ : state) {
        const MergeOutcome outcome = page.state->model().merge({benchMessage(next++)}, {});
        benchmark::DoNotOptimize(outcome);
    }
}

// Finding a message by its identity key (scrolling to a quoted or searched message, keeping the
// anchor across a page load) with 100 and 10,000 loaded rows: each key in turn, from first to last.
void BM_FindByIdentityKey(benchmark::State &state)
{
    const int loaded = int(state.range(0));
    MessageListModel model;
    model.replaceAll(history(loaded), {});
    QStringList keys;
    for (const ChatMessage &message : model.messages())
        keys.append(messageIdentityKey(message));
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.indexOfIdentityKey(keys[next]));
        next = (next + 1) % keys.size();
    }
}

}  // namespace

BENCHMARK(BM_OpenConversation)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeOneMessage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindByIdentityKey)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
