#pragma once
// The standard message and method codec: the byte format both sides of every method channel speak.

#include "channel/encodable_value.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin::channel {

// Raised for malformed input: truncated buffers, unknown type bytes, sizes beyond the buffer.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using ByteBuffer = std::vector<uint8_t>;

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

struct MethodError {
    std::string code;
    std::string message; // empty when the sender gave none
    EncodableValue details;
};

namespace StandardCodec {

ByteBuffer encodeValue(const EncodableValue &value);
EncodableValue decodeValue(const ByteBuffer &bytes); // throws CodecError; trailing bytes are an error

ByteBuffer encodeMethodCall(const MethodCall &call);
MethodCall decodeMethodCall(const ByteBuffer &bytes); // throws CodecError

ByteBuffer encodeSuccessEnvelope(const EncodableValue &result);
ByteBuffer encodeErrorEnvelope(const std::string &code, const std::string &message,
                               const EncodableValue &details = {});

// A decoded reply: either a result value or an error.
struct Envelope {
    bool isError = false;
    EncodableValue result;
    MethodError error;
};
Envelope decodeEnvelope(const ByteBuffer &bytes); // throws CodecError

} // namespace StandardCodec

} // namespace kestrin::channel
