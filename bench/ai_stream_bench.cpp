// The AI reply stream's costs per byte and per delta. Framing: a reply of 64 KB and of 1 MB of
// "delta" events, decoded and cut into frames in reads of 1 byte to 4 KB; the time per byte stays
// the same at both sizes when each read looks only at its new bytes. Deltas: 2,000 growing texts
// of one reply put into conversations of 20 and of 2,000 messages; the time per delta stays the
// same when a delta finds its message without walking the list.

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_stream_framing.h"
#include "app/message_centre/message_centre_state.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

namespace {

using namespace kestrin;
using namespace kestrin::assistant;

QByteArray replyBody(qsizetype size)
{
    QByteArray body;
    int n = 0;
    while (body.size() < size)
        body += "event: delta\ndata: {\"delta\":\"预算执行第" + QByteArray::number(n++) + "段\"}\n\n";
    return body;
}

void BM_FrameReply(benchmark::State &state)
{
    const QByteArray body = replyBody(state.range(0));
    const qsizetype read = state.range(1);
    for (auto _ : state) {
        Utf8StreamDecoder decoder;
        AiSseFramer framer;
        QString reply;
        qsizetype events = 0;
        for (qsizetype at = 0; at < body.size(); at += read)
            for (const QString &frame : framer.feed(decoder.decode(body.mid(at, read))))
                events += parseAiStreamFrame(frame, QStringLiteral("app-ai-1"), 1, reply).has_value();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_FrameReply)
    ->ArgsProduct({{64 << 10, 1 << 20}, {1, 64, 4096}})
    ->Unit(benchmark::kMillisecond);

void BM_DeltasIntoConversation(benchmark::State &state)
{
    QWidget host;
    for (auto _ : state) {
        state.PauseTiming();
        message_centre::MessageCentreState centre(message_centre::CentreSession{}, true);
        centre.cancelCentreRefreshTimer();
        centre.setHostPage(&host);
        auto *controller = new AiConversationController(centre);
        for (qint64 id = 1; id <= state.range(0); ++id) {
            AiMessage message;
            message.id = id;
            message.role = id % 2 ? QStringLiteral("USER") : QStringLiteral("ASSISTANT");
            message.content = QStringLiteral("历史消息");
            message.clientMsgNo = QStringLiteral("old-") + QString::number(id);
            controller->applyAiStreamMessage(message, QString());
        }
        AiMessage placeholder;
        placeholder.id = -2;
        placeholder.role = QStringLiteral("ASSISTANT");
        placeholder.clientMsgNo = QStringLiteral("app-ai-1");
        controller->applyAiStreamMessage(placeholder, QStringLiteral("app-ai-1"));
        state.ResumeTiming();
        QString text;
        for (int delta = 0; delta < 2000; ++delta) {
            text += QStringLiteral("段");
            AiMessage message;
            message.role = QStringLiteral("ASSISTANT");
            message.content = text;
            message.clientMsgNo = QStringLiteral("app-ai-1");
            controller->applyAiStreamMessage(message, QStringLiteral("app-ai-1"));
        }
        benchmark::DoNotOptimize(controller->pane().messages.size());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_DeltasIntoConversation)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
