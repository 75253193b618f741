// The AI reply stream's costs per byte and per delta. Framing: a reply of 64 KB and of 1 MB of
// "delta" events, decoded and cut into frames in reads of 1 byte to 4 KB; the time per byte stays
// the same at both sizes when each read looks only at its new bytes. Deltas: 2,000 growing texts
// of one reply put into conversations of 20 and of 2,000 messages; the time per delta stays the
// same when a delta finds its message without walking the list. Message list: a reply of 1 MB
// (UTF-8, one paragraph) streamed in 20,000 deltas through the controller into the real message
// list of a shown window, the event loop run after each delta, then until the list shows all of
// it; the counters give the UI thread's longest time in one run of the event loop (it should stay
// under one 16 ms frame), the mean per delta and the total.

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/ai_stream_framing.h"
#include "app/assistant/views/ai_message_list.h"
#include "app/assistant/views/ai_message_row.h"
#include "app/assistant/views/ai_reply_text.h"
#include "app/message_centre/message_centre_state.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <array>
#include <string>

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

// count messages of earlier exchanges, then the placeholder of exchange "app-ai-1".
void addHistoryAndPlaceholder(AiConversationController &controller, qint64 count)
{
    for (qint64 id = 1; id <= count; ++id) {
        AiMessage message;
        message.id = id;
        message.role = id % 2 ? QStringLiteral("USER") : QStringLiteral("ASSISTANT");
        message.content = QStringLiteral("历史消息");
        message.clientMsgNo = QStringLiteral("old-") + QString::number(id);
        controller.applyAiStreamMessage(message, QString());
    }
    AiMessage placeholder;
    placeholder.id = -2;
    placeholder.role = QStringLiteral("ASSISTANT");
    placeholder.clientMsgNo = QStringLiteral("app-ai-1");
    controller.applyAiStreamMessage(placeholder, QStringLiteral("app-ai-1"));
}

void BM_DeltasIntoConversation(benchmark::State &state)
{
    QWidget host;
    for (auto _ : state) {
        state.PauseTiming();
        message_centre::MessageCentreState centre(message_centre::CentreSession{}, true);
        centre.cancelCentreRefreshTimer();
        centre.setHostPage(&host);
        auto *controller = new AiConversationController(centre);
        addHistoryAndPlaceholder(*controller, state.range(0));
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

void BM_ReplyThroughMessageList(benchmark::State &state)
{
    constexpr int kDeltas = 20000;
    constexpr qsizetype kReplyBytes = 1 << 20;
    // Deltas of about 52 bytes: CJK text with Latin words and figures, no line breaks.
    QList<QByteArray> frames;
    qsizetype bytes = 0;
    for (int n = 0; n < kDeltas; ++n) {
        QByteArray piece = "预算执行率 " + QByteArray::number(n % 97) + "%，合同回款 OK，";
        while (bytes + piece.size() < (kReplyBytes * (n + 1)) / kDeltas)
            piece += "款";
        bytes += piece.size();
        frames.append("event: delta\ndata: {\"delta\":\"" + piece + "\"}\n\n");
    }
    for (auto _ : state) {
        QWidget window;
        window.resize(900, 800);
        message_centre::MessageCentreState centre(message_centre::CentreSession{}, true);
        centre.cancelCentreRefreshTimer();
        centre.setHostPage(&window);
        auto *controller = new AiConversationController(centre);
        auto *list = new AiMessageList(*controller, &window);
        list->resize(window.size());
        window.show();
        addHistoryAndPlaceholder(*controller, 20);
        QApplication::processEvents();

        AiSseFramer framer;
        QString reply;
        qint64 longestNs = 0;
        qint64 totalNs = 0;
        // The longest event in each quarter of the reply: a cost that grows with the reply's
        // length shows as a rising figure from the first quarter to the last.
        std::array<qint64, 4> longestInQuarterNs{};
        // How many events miss a 60 Hz frame: one slow event is noise, many are a fault.
        int eventsOver16Ms = 0;
        const auto count = [&](qint64 spent) {
            longestNs = std::max(longestNs, spent);
            totalNs += spent;
            eventsOver16Ms += spent > 16'000'000 ? 1 : 0;
        };
        QElapsedTimer clock;
        for (int n = 0; n < kDeltas; ++n) {
            clock.start();
            for (const QString &text : framer.feed(QString::fromUtf8(frames[n])))
                if (const auto event = parseAiStreamFrame(text, QStringLiteral("app-ai-1"), 1, reply))
                    controller->onAiStreamEvent(*event, QStringLiteral("app-ai-1"), 1);
            QApplication::processEvents();
            const qint64 spent = clock.nsecsElapsed();
            count(spent);
            qint64 &quarter = longestInQuarterNs[size_t(n) * 4 / kDeltas];
            quarter = std::max(quarter, spent);
        }
        // The text still to be shown, a frame at a time: the waits between frames are not counted.
        const auto *shown = list->rows().last()->findChild<AiReplyText *>();
        while (shown && !shown->isShown()) {
            QThread::msleep(1);
            clock.start();
            QApplication::processEvents();
            count(clock.nsecsElapsed());
        }
        state.counters["longest_ms"] = double(longestNs) / 1e6;
        state.counters["mean_ms"] = double(totalNs) / 1e6 / kDeltas;
        state.counters["total_ms"] = double(totalNs) / 1e6;
        state.counters["events_over_16ms"] = eventsOver16Ms;
        for (size_t quarter = 0; quarter < longestInQuarterNs.size(); ++quarter)
            state.counters["longest_q" + std::to_string(quarter + 1) + "_ms"] = double(longestInQuarterNs[quarter]) / 1e6;
        state.counters["reply_chars"] = double(reply.size());
    }
}
BENCHMARK(BM_ReplyThroughMessageList)->Iterations(1)->Unit(benchmark::kSecond);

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
