#include "channel/standard_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace kestrin::channel::StandardCodec {

namespace {

enum Type : uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

constexpr int kMaxDepth = 512;

class Writer {
public:
    ByteBuffer bytes;

    void byte(uint8_t b) { bytes.push_back(b); }
    void raw(const void *data, size_t size)
    {
        const auto *p = static_cast<const uint8_t *>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    // Numbers are written little-endian on every host.
    template <typename T> void number(T value)
    {
        uint8_t buf[sizeof(T)];
        std::memcpy(buf, &value, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(buf, buf + sizeof(T));
        raw(buf, sizeof(T));
    }
    void align(size_t alignment)
    {
        while (bytes.size() % alignment != 0)
            byte(0);
    }
    void size(size_t n)
    {
        if (n < 254) {
            byte(static_cast<uint8_t>(n));
        } else if (n <= 0xffff) {
            byte(254);
            number(static_cast<uint16_t>(n));
        } else {
            if (n > std::numeric_limits<uint32_t>::max())
                throw CodecError("value too large to encode");
            byte(255);
            number(static_cast<uint32_t>(n));
        }
    }
    template <typename T> void typedList(uint8_t type, const std::vector<T> &list)
    {
        byte(type);
        size(list.size());
        align(sizeof(T));
        for (const T &v : list)
            number(v);
    }

    void value(const EncodableValue &v)
    {
        std::visit([this](const auto &x) { write(x); }, v.variant());
    }

private:
    void write(std::monostate) { byte(Null); }
    void write(bool b) { byte(b ? True : False); }
    void write(int32_t v)
    {
        byte(Int32);
        number(v);
    }
    void write(int64_t v)
    {
        byte(Int64);
        number(v);
    }
    void write(double v)
    {
        byte(Float64);
        align(8);
        number(v);
    }
    void write(const std::string &s)
    {
        byte(String);
        size(s.size());
        raw(s.data(), s.size());
    }
    void write(const std::vector<uint8_t> &l)
    {
        byte(Uint8List);
        size(l.size());
        raw(l.data(), l.size());
    }
    void write(const std::vector<int32_t> &l) { typedList(Int32List, l); }
    void write(const std::vector<int64_t> &l) { typedList(Int64List, l); }
    void write(const std::vector<double> &l) { typedList(Float64List, l); }
    void write(const std::vector<float> &l) { typedList(Float32List, l); }
    void write(const EncodableList &l)
    {
        byte(List);
        size(l.size());
        for (const auto &item : l)
            value(item);
    }
    void write(const EncodableMap &m)
    {
        byte(Map);
        size(m.size());
        for (const auto &[key, item] : m) {
            value(key);
            value(item);
        }
    }
};

class Reader {
public:
    explicit Reader(const ByteBuffer &bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos == m_bytes.size(); }
    size_t remaining() const { return m_bytes.size() - m_pos; }

    uint8_t byte()
    {
        need(1);
        return m_bytes[m_pos++];
    }
    template <typename T> T number()
    {
        need(sizeof(T));
        uint8_t buf[sizeof(T)];
        std::memcpy(buf, m_bytes.data() + m_pos, sizeof(T));
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(buf, buf + sizeof(T));
        m_pos += sizeof(T);
        T value;
        std::memcpy(&value, buf, sizeof(T));
        return value;
    }
    void align(size_t alignment)
    {
        const size_t mod = m_pos % alignment;
        if (mod != 0) {
            need(alignment - mod);
            m_pos += alignment - mod;
        }
    }
    size_t size()
    {
        const uint8_t b = byte();
        if (b < 254)
            return b;
        if (b == 254)
            return number<uint16_t>();
        return number<uint32_t>();
    }

    EncodableValue value(int depth = 0)
    {
        if (depth > kMaxDepth)
            throw CodecError("nesting too deep");
        const uint8_t type = byte();
        switch (type) {
        case Null:
            return {};
        case True:
            return true;
        case False:
            return false;
        case Int32:
            return number<int32_t>();
        case Int64:
            return number<int64_t>();
        case Float64:
            align(8);
            return number<double>();
        case String: {
            const size_t n = size();
            need(n);
            std::string s(reinterpret_cast<const char *>(m_bytes.data() + m_pos), n);
            m_pos += n;
            return s;
        }
        case Uint8List: {
            const size_t n = size();
            need(n);
            std::vector<uint8_t> l(m_bytes.begin() + static_cast<ptrdiff_t>(m_pos),
                                   m_bytes.begin() + static_cast<ptrdiff_t>(m_pos + n));
            m_pos += n;
            return l;
        }
        case Int32List:
            return typedList<int32_t>();
        case Int64List:
            return typedList<int64_t>();
        case Float64List:
            return typedList<double>();
        case Float32List:
            return typedList<float>();
        case List: {
            const size_t n = size();
            need(n); // every element takes at least one byte
            EncodableList l;
            l.reserve(n);
            for (size_t i = 0; i < n; ++i)
                l.push_back(value(depth + 1));
            return l;
        }
        case Map: {
            const size_t n = size();
            if (n > remaining() / 2)
                throw CodecError("truncated message");
            EncodableMap m;
            for (size_t i = 0; i < n; ++i) {
                EncodableValue key = value(depth + 1);
                EncodableValue item = value(depth + 1);
                m.insert_or_assign(std::move(key), std::move(item));
            }
            return m;
        }
        default:
            throw CodecError("unknown value type " + std::to_string(type));
        }
    }

private:
    void need(size_t n) const
    {
        if (n > remaining())
            throw CodecError("truncated message");
    }
    template <typename T> std::vector<T> typedList()
    {
        const size_t n = size();
        align(sizeof(T));
        if (n > remaining() / sizeof(T))
            throw CodecError("truncated message");
        std::vector<T> l;
        l.reserve(n);
        for (size_t i = 0; i < n; ++i)
            l.push_back(number<T>());
        return l;
    }

    const ByteBuffer &m_bytes;
    size_t m_pos = 0;
};

void expectEnd(const Reader &reader)
{
    if (!reader.atEnd())
        throw CodecError("unexpected bytes after the message");
}

std::string readString(Reader &reader, const char *what)
{
    EncodableValue v = reader.value();
    auto *s = std::get_if<std::string>(&v);
    if (!s)
        throw CodecError(std::string(what) + " is not a string");
    return std::move(*s);
}

} // namespace

ByteBuffer encodeValue(const EncodableValue &value)
{
    Writer w;
    w.value(value);
    return std::move(w.bytes);
}

EncodableValue decodeValue(const ByteBuffer &bytes)
{
    Reader r(bytes);
    EncodableValue v = r.value();
    expectEnd(r);
    return v;
}

ByteBuffer encodeMethodCall(const MethodCall &call)
{
    Writer w;
    w.value(EncodableValue(call.method));
    w.value(call.arguments);
    return std::move(w.bytes);
}

MethodCall decodeMethodCall(const ByteBuffer &bytes)
{
    Reader r(bytes);
    MethodCall call;
    call.method = readString(r, "method name");
    call.arguments = r.value();
    expectEnd(r);
    return call;
}

ByteBuffer encodeSuccessEnvelope(const EncodableValue &result)
{
    Writer w;
    w.byte(0);
    w.value(result);
    return std::move(w.bytes);
}

ByteBuffer encodeErrorEnvelope(const std::string &code, const std::string &message, const EncodableValue &details)
{
    Writer w;
    w.byte(1);
    w.value(EncodableValue(code));
    w.value(message.empty() ? EncodableValue() : EncodableValue(message));
    w.value(details);
    return std::move(w.bytes);
}

Envelope decodeEnvelope(const ByteBuffer &bytes)
{
    Reader r(bytes);
    Envelope envelope;
    const uint8_t kind = r.byte();
    if (kind == 0) {
        envelope.result = r.value();
    } else if (kind == 1) {
        envelope.isError = true;
        envelope.error.code = readString(r, "error code");
        EncodableValue message = r.value();
        if (auto *s = std::get_if<std::string>(&message))
            envelope.error.message = std::move(*s);
        else if (!message.isNull())
            throw CodecError("error message is not a string");
        envelope.error.details = r.value();
        if (!r.atEnd()) {
            // Some senders add a stack trace.
            EncodableValue stack = r.value();
            if (!stack.isNull() && !stack.is<std::string>())
                throw CodecError("error stack trace is not a string");
        }
    } else {
        throw CodecError("unknown envelope kind");
    }
    expectEnd(r);
    return envelope;
}

} // namespace kestrin::channel::StandardCodec
