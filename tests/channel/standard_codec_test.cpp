/*
 * Pins down the binary format of StandardCodec: values that must come back equal, exact bytes for
 * small values, size prefixes, method calls, envelopes, and malformed bytes that must throw
 * CodecError. Round trips alone would pass if encoder and decoder shared a mistake, so the byte
 * tables fix the layout independently. The tables are walked in loops with SCOPED_TRACE, so a
 * failure names its row. The last test covers EncodableValue itself: key order in maps, findKey
 * and toInt64.
 */
#include "channel/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrin::channel;
namespace codec = kestrin::channel::StandardCodec;

namespace {

EncodableValue roundTrip(const EncodableValue &value)
{
    return codec::decodeValue(codec::encodeValue(value));
}

// Wraps an empty list depth times, so the value holds depth + 1 lists: nestedLists(2) gives
// [[[]]].
EncodableValue nestedLists(int depth)
{
    EncodableValue value = EncodableList{};
    for (int i = 0; i < depth; ++i)
        value = EncodableList{value};
    return value;
}

} // namespace

TEST(StandardCodec, RoundTripsEveryType)
{
    // Mixes a string key and an integer key in one map, and is nested again in the last row below.
    EncodableMap inner{{"名字", "张三"}, {EncodableValue(int32_t(7)), EncodableList{true, false, {}}}};
    const std::vector<EncodableValue> values = {
        {},
        true,
        false,
        int32_t(0),
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        int64_t(std::numeric_limits<int64_t>::min()),
        int64_t(1) << 40,
        0.0,
        -1.5,
        std::numeric_limits<double>::infinity(),
        std::string(),
        "审批中心 ✓",
        std::vector<uint8_t>{0, 1, 254, 255},
        std::vector<int32_t>{-1, 0, 1 << 30},
        std::vector<int64_t>{int64_t(1) << 50, -3},
        std::vector<double>{3.25, -0.5},
        std::vector<float>{1.5f, -2.25f},
        std::vector<uint8_t>{},
        std::vector<double>{},
        EncodableList{},
        EncodableList{int32_t(1), "x", 2.5, EncodableList{EncodableMap{{"k", {}}}}},
        EncodableMap{},
        EncodableMap{{"inner", inner}, {"list", EncodableList{inner, inner}}, {{}, "null key"}},
    };
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        const EncodableValue decoded = roundTrip(values[i]);
        // Compares which alternative is held, apart from its content. This tells a changed type,
        // such as an empty double list coming back as an empty byte list, from a changed value.
        EXPECT_EQ(decoded.index(), values[i].index());
        EXPECT_TRUE(decoded == values[i]);
    }
}

TEST(StandardCodec, KeepsIntegerWidthAndNaN)
{
    // The same number in both widths: the type of the value decides the encoding, not its size, so
    // int64_t(5) must not shrink to an int32.
    EXPECT_TRUE(roundTrip(int32_t(5)).is<int32_t>());
    EXPECT_TRUE(roundTrip(int64_t(5)).is<int64_t>());
    // NaN is unequal to itself, so it cannot be a row in the table above, which compares with ==.
    const auto nan = roundTrip(std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(nan.is<double>());
    EXPECT_TRUE(std::isnan(*nan.getIf<double>()));
}

TEST(StandardCodec, WritesTheStandardByteLayout)
{
    struct Case {
        const char *name;
        EncodableValue value;
        ByteBuffer bytes;
    };
    // Each value starts with a type byte, and numbers are little-endian: 0x01020304 is written 4,
    // 3, 2, 1. Padding counts from the start of the buffer, not of the value. In the list with a
    // padded double, type byte 6 sits at offset 5, two zeros fill offsets 6 and 7, and the double
    // begins at 8. A lone int64 is not padded, while the elements of an int64 list are.
    const std::vector<Case> cases = {
        {"null", {}, {0}},
        {"true", true, {1}},
        {"false", false, {2}},
        {"int32", int32_t(0x01020304), {3, 4, 3, 2, 1}},
        {"int64 negative", int64_t(-2), {4, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"double at offset 1 is aligned to 8", 1.0, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"string", "ab", {7, 2, 'a', 'b'}},
        {"utf-8 string", "中", {7, 3, 0xe4, 0xb8, 0xad}},
        {"bytes are not aligned", std::vector<uint8_t>{9}, {8, 1, 9}},
        {"int32 list aligned to 4", std::vector<int32_t>{1}, {9, 1, 0, 0, 1, 0, 0, 0}},
        {"int64 list aligned to 8", std::vector<int64_t>{1}, {10, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"float32 list aligned to 4", std::vector<float>{1.0f}, {14, 1, 0, 0, 0, 0, 0x80, 0x3f}},
        {"list with padded double",
         EncodableList{"a", 1.0},
         {12, 2, 7, 1, 'a', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"map", EncodableMap{{"k", int32_t(1)}}, {13, 1, 7, 1, 'k', 3, 1, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codec::encodeValue(c.value), c.bytes);
        EXPECT_TRUE(codec::decodeValue(c.bytes) == c.value);
    }
}

TEST(StandardCodec, SizePrefixesAtTheirBoundaries)
{
    struct Case {
        size_t length;
        ByteBuffer header;
    };
    // Sizes up to 253 take one byte. 254 announces a 16-bit size and 255 a 32-bit one, so length
    // 254 is written as 254, 254, 0: the marker, then the low and high bytes. 65536 no longer fits
    // in 16 bits and becomes 255, 0, 0, 1, 0.
    const std::vector<Case> cases = {
        {253, {7, 253}},
        {254, {7, 254, 254, 0}},
        {65535, {7, 254, 0xff, 0xff}},
        {65536, {7, 255, 0, 0, 1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const ByteBuffer bytes = codec::encodeValue(text);
        // Fatal, because the next line copies header.size() bytes from the front and needs them to
        // exist.
        ASSERT_EQ(bytes.size(), c.header.size() + c.length);
        EXPECT_EQ(ByteBuffer(bytes.begin(), bytes.begin() + static_cast<long>(c.header.size())), c.header);
        EXPECT_TRUE(codec::decodeValue(bytes) == EncodableValue(text));
    }
}

TEST(StandardCodec, MethodCallAndEnvelopes)
{
    const MethodCall call{"openFile", EncodableMap{{"path", "/tmp/a.pdf"}}};
    const MethodCall decoded = codec::decodeMethodCall(codec::encodeMethodCall(call));
    EXPECT_EQ(decoded.method, "openFile");
    EXPECT_TRUE(decoded.arguments == call.arguments);

    const auto success = codec::decodeEnvelope(codec::encodeSuccessEnvelope(int32_t(3)));
    EXPECT_FALSE(success.isError);
    EXPECT_TRUE(success.result == EncodableValue(int32_t(3)));

    const ByteBuffer errorBytes = codec::encodeErrorEnvelope("OPEN_FAILED", "", EncodableList{"x"});
    // 1 marks an error, 0 a success. The code follows with its type byte, its size and its eleven
    // letters at offsets 3 to 13, so the message begins at 14, the index checked below.
    EXPECT_EQ(errorBytes[0], 1);
    const auto error = codec::decodeEnvelope(errorBytes);
    EXPECT_TRUE(error.isError);
    EXPECT_EQ(error.error.code, "OPEN_FAILED");
    EXPECT_EQ(error.error.message, "");
    EXPECT_TRUE(error.error.details == EncodableValue(EncodableList{"x"}));
    // An empty message travels as null.
    EXPECT_EQ(errorBytes[1 + 2 + 11], 0);

    // A trailing stack trace is accepted.
    ByteBuffer withStack = codec::encodeErrorEnvelope("E", "出错了", {});
    const ByteBuffer stack = codec::encodeValue("at main");
    // Appending a separately encoded value works here because strings are not padded. A double
    // encoded on its own would carry padding for offset 0 and be misread at another offset.
    withStack.insert(withStack.end(), stack.begin(), stack.end());
    const auto stacked = codec::decodeEnvelope(withStack);
    EXPECT_EQ(stacked.error.code, "E");
    EXPECT_EQ(stacked.error.message, "出错了");
}

TEST(StandardCodec, RejectsMalformedInput)
{
    struct Case {
        const char *name;
        ByteBuffer bytes;
    };
    // The huge rows claim far more elements than there are bytes. In the int64 row the count is
    // 0x40000000; times 8 that is 2^33, which wraps to 0 in 32 bits, so a length check done in
    // 32-bit arithmetic would let it through. The trailing rows hold a complete value first:
    // decodeValue must use up the whole buffer.
    const std::vector<Case> values = {
        {"empty", {}},
        {"unknown type", {99}},
        {"legacy large int type", {5, 1, '1'}},
        {"truncated int32", {3, 1, 0}},
        {"truncated int64", {4, 1, 0, 0, 0}},
        {"truncated double padding", {6, 0, 0}},
        {"truncated string", {7, 5, 'a'}},
        {"truncated 16-bit size", {7, 254, 1}},
        {"truncated 32-bit size", {7, 255, 1, 0}},
        {"huge string size", {7, 255, 0xff, 0xff, 0xff, 0xff, 'a'}},
        {"huge byte list", {8, 255, 0xff, 0xff, 0xff, 0x7f}},
        {"huge int32 list", {9, 255, 0xff, 0xff, 0xff, 0xff, 0, 0}},
        {"huge int64 list", {10, 255, 0, 0, 0, 0x40, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"huge double list", {11, 255, 0xff, 0xff, 0xff, 0x1f, 0, 0}},
        {"huge float32 list", {14, 254, 0xff, 0xff}},
        {"huge list", {12, 255, 0xff, 0xff, 0xff, 0xff, 0}},
        {"huge map", {13, 255, 0xff, 0xff, 0xff, 0xff, 0, 0}},
        {"map missing a value", {13, 1, 0}},
        {"list missing elements", {12, 3, 0, 0}},
        {"trailing bytes", {0, 0}},
        {"trailing byte after string", {7, 1, 'a', 'b'}},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(c.name);
        // Only CodecError passes. A std::bad_alloc from reserving the claimed size would fail the
        // test.
        EXPECT_THROW(codec::decodeValue(c.bytes), CodecError);
    }

    // A call is a name string followed by exactly one value. Null arguments still take their byte,
    // so {7, 1, 'm'} is incomplete.
    const std::vector<Case> calls = {
        {"empty", {}},
        {"method name not a string", {3, 1, 0, 0, 0, 0}},
        {"missing arguments", {7, 1, 'm'}},
        {"trailing bytes", {7, 1, 'm', 0, 0}},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(std::string("call: ") + c.name);
        EXPECT_THROW(codec::decodeMethodCall(c.bytes), CodecError);
    }

    // After the kind byte, a success holds one value; an error holds a code string, a message that
    // is a string or null, the details, and optionally a stack trace.
    const std::vector<Case> envelopes = {
        {"empty", {}},
        {"unknown kind", {2, 0}},
        {"success without value", {0}},
        {"error code not a string", {1, 0, 0, 0}},
        {"error message not a string", {1, 7, 1, 'E', 3, 1, 0, 0, 0, 0}},
        {"error without details", {1, 7, 1, 'E', 0}},
        {"stack trace not a string", {1, 7, 1, 'E', 0, 0, 1}},
        {"trailing after stack trace", {1, 7, 1, 'E', 0, 0, 0, 0}},
        {"trailing after success", {0, 0, 0}},
    };
    for (const auto &c : envelopes) {
        SCOPED_TRACE(std::string("envelope: ") + c.name);
        EXPECT_THROW(codec::decodeEnvelope(c.bytes), CodecError);
    }
}

TEST(StandardCodec, LimitsNestingDepth)
{
    EXPECT_NO_THROW(roundTrip(nestedLists(200)));
    // A hostile message of nested list headers must fail cleanly instead of exhausting the stack.
    ByteBuffer deep;
    // Each pair is the header of a list with one element, so 200,000 bytes declare 100,000 levels.
    // The final 0 is the innermost element and makes the message complete, which leaves the depth
    // as the only reason to refuse it.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(12);
        deep.push_back(1);
    }
    deep.push_back(0);
    EXPECT_THROW(codec::decodeValue(deep), CodecError);
}

TEST(EncodableValue, MapKeysOrderByTypeThenValueAndFindKey)
{
    EncodableMap map{{"b", 2}, {"a", 1}, {int32_t(9), "nine"}, {{}, "null"}};
    ASSERT_EQ(map.size(), 4u);
    // Order goes by type before value: null, then the integer, then the strings, whatever the
    // order of insertion.
    EXPECT_TRUE(map.begin()->first.isNull());
    EXPECT_TRUE(std::next(map.begin())->first == EncodableValue(int32_t(9)));
    EXPECT_TRUE(map.find("a")->second == EncodableValue(1));

    // Equal lists and maps are one key.
    EncodableMap byList;
    byList[EncodableList{1, "x"}] = 1;
    // Overwrites the entry above, so three assignments leave two keys.
    byList[EncodableList{1, "x"}] = 2;
    byList[EncodableList{1, "y"}] = 3;
    EXPECT_EQ(byList.size(), 2u);

    const EncodableValue value = map;
    ASSERT_NE(findKey(value, "b"), nullptr);
    EXPECT_TRUE(*findKey(value, "b") == EncodableValue(2));
    EXPECT_EQ(findKey(value, "c"), nullptr);
    // A value that is not a map gives null just as a missing key does, so callers need not check
    // the type first.
    EXPECT_EQ(findKey(EncodableValue("not a map"), "b"), nullptr);

    int64_t out = 0;
    EXPECT_TRUE(EncodableValue(int32_t(-4)).toInt64(out));
    EXPECT_EQ(out, -4);
    EXPECT_TRUE(EncodableValue(int64_t(1) << 40).toInt64(out));
    EXPECT_EQ(out, int64_t(1) << 40);
    // Both integer widths convert, but a double is refused even when it is a whole number.
    EXPECT_FALSE(EncodableValue(2.0).toInt64(out));
}
