#include "channel/method_channel.h"

#include <QCoroSignal>

namespace kestrin::channel {

MethodResult::MethodResult(BinaryMessenger::Reply reply) : m_reply(std::move(reply)) {}

MethodResult::~MethodResult() = default;

void MethodResult::success(const EncodableValue &result)
{
    if (auto reply = std::exchange(m_reply, nullptr))
        reply(StandardCodec::encodeSuccessEnvelope(result));
}

void MethodResult::error(const std::string &code, const std::string &message, const EncodableValue &details)
{
    if (auto reply = std::exchange(m_reply, nullptr))
        reply(StandardCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented()
{
    if (auto reply = std::exchange(m_reply, nullptr))
        reply(std::nullopt);
}

namespace {

MethodResponse responseFromReply(const std::optional<ByteBuffer> &reply)
{
    MethodResponse response;
    if (!reply || reply->empty()) {
        response.kind = MethodResponse::Kind::NotImplemented;
        return response;
    }
    try {
        auto envelope = StandardCodec::decodeEnvelope(*reply);
        if (envelope.isError) {
            response.kind = MethodResponse::Kind::Error;
            response.error = std::move(envelope.error);
        } else {
            response.kind = MethodResponse::Kind::Success;
            response.result = std::move(envelope.result);
        }
    } catch (const CodecError &e) {
        response.kind = MethodResponse::Kind::Error;
        response.error.code = "DECODE_FAILED";
        response.error.message = e.what();
    }
    return response;
}

// Holds the caller's response callback while the reply is on its way. A reply dropped unanswered (an engine
// deleted with it still queued, a handler that lets its result go) would otherwise leave the caller waiting
// forever, and a waiting coroutine's frame is never freed: it then hears "NO_ANSWER" instead.
class PendingResponse {
public:
    explicit PendingResponse(std::function<void(MethodResponse)> onResponse) : m_onResponse(std::move(onResponse)) {}
    PendingResponse(const PendingResponse &) = delete;
    PendingResponse &operator=(const PendingResponse &) = delete;
    ~PendingResponse()
    {
        if (!m_onResponse)
            return;
        MethodResponse dropped;
        dropped.kind = MethodResponse::Kind::Error;
        dropped.error.code = "NO_ANSWER";
        dropped.error.message = "the call was dropped without an answer";
        try {
            std::exchange(m_onResponse, nullptr)(std::move(dropped));
        } catch (...) {
        }
    }

    void answer(MethodResponse response)
    {
        if (auto onResponse = std::exchange(m_onResponse, nullptr))
            onResponse(std::move(response));
    }

private:
    std::function<void(MethodResponse)> m_onResponse;
};

// Carries one response to a waiting coroutine; owned jointly by the coroutine and the reply, so it
// outlives the channel that sent the call.
class ResponseWaiter : public QObject {
    Q_OBJECT
public:
    MethodResponse response;
    bool done = false;

    void deliver(MethodResponse r)
    {
        response = std::move(r);
        done = true;
        Q_EMIT delivered();
    }

Q_SIGNALS:
    void delivered();
};

} // namespace

MethodChannel::MethodChannel(BinaryMessenger &messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

MethodChannel::~MethodChannel()
{
    if (m_hasHandler)
        m_messenger.setHandler(m_name, {});
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!handler) {
        m_messenger.setHandler(m_name, {});
        m_hasHandler = false;
        return;
    }
    m_hasHandler = true;
    m_messenger.setHandler(m_name, [handler = std::move(handler)](const ByteBuffer &message,
                                                                  BinaryMessenger::Reply reply) {
        MethodCall call;
        try {
            call = StandardCodec::decodeMethodCall(message);
        } catch (const CodecError &e) {
            if (reply)
                reply(StandardCodec::encodeErrorEnvelope("INVALID_CALL", e.what()));
            return;
        }
        handler(call, std::make_unique<MethodResult>(std::move(reply)));
    });
}

void MethodChannel::invokeMethod(const std::string &method, const EncodableValue &arguments,
                                 std::function<void(MethodResponse)> onResponse)
{
    BinaryMessenger::Reply reply;
    if (onResponse) {
        auto pending = std::make_shared<PendingResponse>(std::move(onResponse));
        reply = [pending](std::optional<ByteBuffer> bytes) { pending->answer(responseFromReply(bytes)); };
    }
    m_messenger.send(m_name, StandardCodec::encodeMethodCall({method, arguments}), std::move(reply));
}

QCoro::Task<MethodResponse> MethodChannel::call(std::string method, EncodableValue arguments)
{
    auto waiter = std::make_shared<ResponseWaiter>();
    // Only this part touches the channel; after the first suspension the coroutine needs nothing of it.
    invokeMethod(method, arguments, [waiter](MethodResponse r) { waiter->deliver(std::move(r)); });
    if (!waiter->done)
        co_await qCoro(waiter.get(), &ResponseWaiter::delivered);
    co_return std::move(waiter->response);
}

} // namespace kestrin::channel

#include "method_channel.moc"
