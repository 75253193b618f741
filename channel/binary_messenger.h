#pragma once
// Asynchronous byte-message transport between the two sides of one engine.

#include "channel/standard_codec.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrin::channel {

class BinaryMessenger {
public:
    // nullopt: no handler is registered on the other side (the method is "not implemented").
    using Reply = std::function<void(std::optional<ByteBuffer>)>;
    using Handler = std::function<void(const ByteBuffer &message, Reply reply)>;

    virtual ~BinaryMessenger() = default;
    // Delivers the message to the other side's handler on a later turn of the event loop.
    virtual void send(const std::string &channel, ByteBuffer message, Reply reply) = 0;
    // Installs (or, with an empty handler, removes) the handler for messages arriving on channel.
    virtual void setHandler(const std::string &channel, Handler handler) = 0;
};

} // namespace kestrin::channel
