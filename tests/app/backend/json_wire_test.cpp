// The request body writer: what dump() writes, and marked numbers as their own digits.
#include "app/backend/json_wire.h"

#include <gtest/gtest.h>

using namespace kestrin::backend;

// The plain value mixes the JSON kinds, an escaped quote, non-ASCII text and 18446744073709551615,
// the largest unsigned 64-bit number, so a writer that differs from dump() in escaping or number
// handling fails here.
TEST(JsonWire, WritesWhatDumpWritesAndMarkedDigitsAsGiven)
{
    const Json plain = Json::parse(R"({"a":[1,2.5,"x\"y",null,true,{}],"b":{"c":-0.1,"d":[]},"e":"中文","f":18446744073709551615})");
    EXPECT_EQ(writeWireJson(plain), plain.dump());
    Json marked = Json::object();
    marked["amount"] = wireDecimal("-12345678901234567.89");
    // A double would lose digits or overflow on 1e400, so the digits must reach the output
    // unparsed.
    marked["list"] = Json::array({wireDecimal("7"), wireDecimal("1e400"), wireDecimal("0.5E-3")});
    EXPECT_EQ(writeWireJson(marked), R"({"amount":-12345678901234567.89,"list":[7,1e400,0.5E-3]})");
    // None of these is a JSON number, and each must give null.
    for (const char *text : {"", "-", "01", "1.", ".5", "1e", "1,000", " 1", "0x10", "NaN", "1e+", "+1", "1.5.2"})
        EXPECT_TRUE(wireDecimal(text).is_null()) << text;
}
