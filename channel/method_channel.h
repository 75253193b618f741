#pragma once
// Named method channel over a BinaryMessenger with the standard method codec.

#include "channel/binary_messenger.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace kestrin::channel {

// One answer to an incoming call. Exactly one of the three must be called; later calls are ignored.
// Dropping the object unanswered (the host does this on shutdown) answers the caller with the error
// "NO_ANSWER", as does an engine that goes with the call or its reply still on the way.
class MethodResult {
public:
    explicit MethodResult(BinaryMessenger::Reply reply);
    ~MethodResult();
    MethodResult(const MethodResult &) = delete;
    MethodResult &operator=(const MethodResult &) = delete;

    void success(const EncodableValue &result = {});
    void error(const std::string &code, const std::string &message = {}, const EncodableValue &details = {});
    void notImplemented();
    bool answered() const { return !m_reply; }

private:
    BinaryMessenger::Reply m_reply;
};

// What the caller gets back.
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    EncodableValue result;
    MethodError error;

    bool ok() const { return kind == Kind::Success; }
};

class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall &call, std::unique_ptr<MethodResult> result)>;

    MethodChannel(BinaryMessenger &messenger, std::string name);
    ~MethodChannel(); // removes its handler

    const std::string &name() const { return m_name; }

    // A message that does not decode as a method call is answered with the error "INVALID_CALL".
    void setMethodCallHandler(Handler handler);
    void invokeMethod(const std::string &method, const EncodableValue &arguments,
                      std::function<void(MethodResponse)> onResponse = {});
    // onResponse runs exactly once: with the reply, or with the error "NO_ANSWER" when the reply is dropped
    // unanswered. Coroutine form; a reply that does not decode arrives as an error with code "DECODE_FAILED".
    QCoro::Task<MethodResponse> call(std::string method, EncodableValue arguments = {});

private:
    BinaryMessenger &m_messenger;
    std::string m_name;
    bool m_hasHandler = false;
};

} // namespace kestrin::channel
