// The tolerant readers, each as one table of spellings.
#include "app/backend/json_readers.h"
#include "app/backend/json_number_places.h"
#include "app/ui/format/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrin::backend;

namespace {

// Malformed text throws here, so a typo in a table fails its test. decodeJsonText, tested further
// down, returns an empty optional instead.
Json parse(const char *text)
{
    return Json::parse(text);
}

const Json kNone = nullptr;

} // namespace

TEST(JsonReaders, TextFormsAndTextReaders)
{
    struct Case
    {
        const char *json;
        // Empty only for JSON null. Text keeps its outer spaces in this form, while the two
        // readers below trim it and treat blank text like null.
        std::optional<QString> textForm;
        QString orFallback;  // textOrFallback with fallback "fb"
        std::optional<QString> orNull;
    };
    // The rows fix where number spelling changes. 1e20 is written out in full with ".0" while 1e21
    // takes an exponent, and 0.000001 stays plain while 0.0000001 becomes 1e-7. A whole double
    // keeps its ".0", so 12.0 differs from 12. Map keys and texts inside lists lose their quotes.
    const std::vector<Case> cases = {
        {"null", std::nullopt, "fb", std::nullopt},
        {"\"  a b  \"", "  a b  ", "a b", "a b"},
        {"\"   \"", "   ", "fb", std::nullopt},
        {"12", "12", "12", "12"},
        {"-7", "-7", "-7", "-7"},
        {"12.0", "12.0", "12.0", "12.0"},
        {"12.5", "12.5", "12.5", "12.5"},
        {"0.1", "0.1", "0.1", "0.1"},
        {"1e21", "1e+21", "1e+21", "1e+21"},
        {"1.5e21", "1.5e+21", "1.5e+21", "1.5e+21"},
        {"1e20", "100000000000000000000.0", "100000000000000000000.0", "100000000000000000000.0"},
        {"0.000001", "0.000001", "0.000001", "0.000001"},
        {"0.0000001", "1e-7", "1e-7", "1e-7"},
        {"-2.5e-8", "-2.5e-8", "-2.5e-8", "-2.5e-8"},
        {"0.0", "0.0", "0.0", "0.0"},
        {"true", "true", "true", "true"},
        {"false", "false", "false", "false"},
        {"[1,\"a\",null]", "[1, a, null]", "[1, a, null]", "[1, a, null]"},
        {"{}", "{}", "{}", "{}"},
        {"{\"k\":1,\"j\":[true]}", "{k: 1, j: [true]}", "{k: 1, j: [true]}", "{k: 1, j: [true]}"},
        {"18446744073709551615", "18446744073709551615", "18446744073709551615", "18446744073709551615"},
    };
    for (const Case &c : cases) {
        // Adds the row's JSON to each failure message, as the checks themselves do not say which
        // row they belong to.
        SCOPED_TRACE(c.json);
        const Json value = parse(c.json);
        EXPECT_EQ(jsonTextForm(value), c.textForm);
        EXPECT_EQ(textOrFallback(value, QStringLiteral("fb")), c.orFallback);
        EXPECT_EQ(textOrNull(value), c.orNull);
    }
    // The fallback comes back exactly as given, untrimmed.
    EXPECT_EQ(textOrFallback(kNone, QStringLiteral(" x ")), QStringLiteral(" x "));
    EXPECT_EQ(textOrFallback(kNone), QString());
    // jsonAt reads a missing key, or a key of a non-map, as null.
    EXPECT_TRUE(jsonAt(parse("{\"a\":1}"), "b").is_null());
    // A list has no keys, so asking it for one gives null instead of an exception.
    EXPECT_TRUE(jsonAt(parse("[1]"), "a").is_null());
    // A form's optional text travels trimmed, or as null when blank.
    EXPECT_EQ(nullIfBlank(QStringLiteral("  甲 公司 ")).dump(), "\"甲 公司\"");
    EXPECT_TRUE(nullIfBlank(QStringLiteral(" \t\n ")).is_null());
    EXPECT_TRUE(nullIfBlank(QString()).is_null());
}

TEST(JsonReaders, IntegerReaders)
{
    struct Case
    {
        const char *json;
        std::optional<qint64> intValue;     // readIntValue
        // No row holds a real -1, so -1 in this column means the value could not be read.
        qint64 jsonInt;                     // readJsonInt with fallback -1
        std::optional<qint64> optionalInt;  // readJsonOptionalInt
    };
    // Text has to spell a whole integer, in decimal or with 0x, so "42.0" is unreadable. A JSON
    // number may have a fraction and is cut toward zero: 12.7 gives 12 and -42.9 gives -42.
    // "-0x1F" is -(16 + 15) = -31.
    const std::vector<Case> cases = {
        {"null", std::nullopt, -1, std::nullopt},
        {"42", 42, 42, 42},
        {"\" 42 \"", 42, 42, 42},
        {"\"+7\"", 7, 7, 7},
        {"\"-0x1F\"", -31, -31, -31},
        {"\"0x1F\"", 31, 31, 31},
        {"\"42.0\"", std::nullopt, -1, std::nullopt},
        {"\"12.7\"", std::nullopt, -1, std::nullopt},
        {"12.7", 12, 12, 12},
        {"42.9", 42, 42, 42},
        {"-42.9", -42, -42, -42},
        {"\"abc\"", std::nullopt, -1, std::nullopt},
        {"\"1,000\"", std::nullopt, -1, std::nullopt},
        {"\"\"", std::nullopt, -1, std::nullopt},
        {"\"   \"", std::nullopt, -1, std::nullopt},
        {"true", std::nullopt, -1, std::nullopt},
        {"[1]", std::nullopt, -1, std::nullopt},
        {"\"9223372036854775807\"", 9223372036854775807LL, 9223372036854775807LL, 9223372036854775807LL},
        {"\"9223372036854775808\"", std::nullopt, -1, std::nullopt},
        // Numbers that do not fit qint64 read as absent, never converted out of range.
        {"9223372036854775807", 9223372036854775807LL, 9223372036854775807LL, 9223372036854775807LL},
        {"9223372036854775808", std::nullopt, -1, std::nullopt},
        {"18446744073709551615", std::nullopt, -1, std::nullopt},
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(),
         std::numeric_limits<qint64>::min()},
        {"1e19", std::nullopt, -1, std::nullopt},
        {"-1e19", std::nullopt, -1, std::nullopt},
        {"9.3e18", std::nullopt, -1, std::nullopt},
        {"-9.2233720368547758e18", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(),
         std::numeric_limits<qint64>::min()},
        {"1.5e300", std::nullopt, -1, std::nullopt},
        {"-1.5e300", std::nullopt, -1, std::nullopt},
        {"1e-300", 0, 0, 0},
        {"\"NaN\"", std::nullopt, -1, std::nullopt},
        {"\"1e19\"", std::nullopt, -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = parse(c.json);
        // The three readers must agree on what is readable. At the edge of the range, 9.3e18 is
        // above the largest qint64, about 9.22e18, and is absent, while -9.2233720368547758e18 is
        // exactly the smallest one and is kept.
        EXPECT_EQ(readIntValue(value), c.intValue);
        EXPECT_EQ(readJsonInt(value, -1), c.jsonInt);
        EXPECT_EQ(readJsonOptionalInt(value), c.optionalInt);
    }
    // Without a given fallback, null reads as 0.
    EXPECT_EQ(readJsonInt(kNone), 0);
    // Values the parser never makes but a reader may still be handed.
    for (const double odd : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // The value is built directly because JSON has no spelling for it. NaN compares false with
        // any bound, so a range check that only rejects too small and too large values would let
        // it through.
        EXPECT_EQ(readIntValue(Json(odd)), std::nullopt);
        EXPECT_EQ(readJsonInt(Json(odd), -1), -1);
        EXPECT_EQ(readJsonOptionalInt(Json(odd)), std::nullopt);
    }
    // The first four pairs fit and the last two lie one step outside the int range, which gives
    // nothing rather than a wrapped value. The smallest int is written as -2147483647 - 1 because
    // 2147483648 is too large for an int literal.
    const std::pair<std::optional<qint64>, std::optional<int>> narrowed[] = {
        {std::nullopt, std::nullopt}, {7, 7}, {-2147483648LL, -2147483647 - 1}, {2147483647, 2147483647},
        {2147483648LL, std::nullopt}, {-2147483649LL, std::nullopt},
    };
    for (const auto &[wide, narrow] : narrowed)
        EXPECT_EQ(intIfFits(wide), narrow);
}

// Page counts of any server total: no sum leaves 64 bits, no count leaves the int range.
TEST(JsonReaders, PageCountsAtTheLimits)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // The count is the total divided by the size, rounded up, and at least 1: 21 records at 20 a
    // page give 2 pages and 41 give 3. A total of zero or less and a size of 0 also give 1. With
    // kMax for both, the usual total + size - 1 would overflow. A count beyond int stops at its
    // maximum, as for INT_MAX × 20 + 1 records, which would need INT_MAX + 1 pages.
    const std::tuple<qint64, qint64, int> cases[] = {
        {0, 20, 1},     {-5, 20, 1}, {1, 20, 1}, {20, 20, 1}, {21, 20, 2}, {41, 20, 3}, {5, 0, 1},
        {kMax, 20, std::numeric_limits<int>::max()}, {kMax, kMax, 1}, {kMax - 1, kMax, 1},
        {qint64(std::numeric_limits<int>::max()) * 20 + 1, 20, std::numeric_limits<int>::max()},
    };
    for (const auto &[total, size, pages] : cases)
        EXPECT_EQ(pageCountFor(total, size), pages) << total << " / " << size;
}

TEST(JsonReaders, DoubleAndBoolReaders)
{
    struct Case
    {
        const char *json;
        // Text is read as a number too, including ".5" and "Infinity", but a decimal comma as in
        // "1,5" is not. Booleans are no numbers and give the fallback.
        double number;  // readJsonDouble with fallback -1
        // Read together with the next column. Equal values mean the flag was understood; false and
        // true mean the fallback came through. The integer 1 counts as true, but 1.0, 3 and "yes"
        // are not flags.
        bool flagWhenFalse;  // readJsonBool with fallback false
        bool flagWhenTrue;   // readJsonBool with fallback true
    };
    const std::vector<Case> cases = {
        {"null", -1, false, true},
        {"3", 3, false, true},
        {"2.5", 2.5, false, true},
        {"\" 2.5 \"", 2.5, false, true},
        {"\"-1e3\"", -1000, false, true},
        {"\".5\"", 0.5, false, true},
        {"\"1,5\"", -1, false, true},
        {"\"Infinity\"", INFINITY, false, true},
        {"true", -1, true, true},
        {"false", -1, false, false},
        {"\" TRUE \"", -1, true, true},
        {"\"False\"", -1, false, false},
        {"\"1\"", 1, true, true},
        {"\"0\"", 0, false, false},
        {"1", 1, true, true},
        {"0", 0, false, false},
        {"1.0", 1, false, true},
        {"\"yes\"", -1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = parse(c.json);
        EXPECT_EQ(readJsonDouble(value, -1), c.number);
        EXPECT_EQ(readJsonBool(value), c.flagWhenFalse);
        EXPECT_EQ(readJsonBool(value, true), c.flagWhenTrue);
    }
    // Checked outside the table because NaN is not equal to itself, so EXPECT_EQ could not match
    // it. The first NaN is read from the text, as the fallback is 0; the second is the fallback
    // itself.
    EXPECT_TRUE(std::isnan(readJsonDouble(parse("\"NaN\""), 0)));
    EXPECT_TRUE(std::isnan(readJsonDouble(parse("\"x\""), NAN)));
}

TEST(JsonReaders, MapsListsAndFilledTexts)
{
    const Json map = parse(R"({"b":1,"a":2})");
    // Comparing the dumped text also checks that the keys keep their order, b before a.
    EXPECT_EQ(asStringKeyedMap(map).dump(), R"({"b":1,"a":2})");
    EXPECT_EQ(asStringKeyedMap(parse("[1,2]")), Json::object());
    // A text that holds JSON is not unpacked here and gives an empty map. asJsonMap, tested below,
    // does unpack it.
    EXPECT_EQ(asStringKeyedMap(parse("\"{\\\"a\\\":1}\"")), Json::object());
    EXPECT_EQ(asStringKeyedMap(kNone), Json::object());

    EXPECT_EQ(firstFilledText({"", "   ", " a "}, QStringLiteral("fb")), QStringLiteral("a"));
    // A chosen candidate is trimmed, but the fallback is returned with its spaces.
    EXPECT_EQ(firstFilledText({"", "  "}, QStringLiteral(" fb ")), QStringLiteral(" fb "));
    EXPECT_EQ(firstFilledText({}, QStringLiteral("fb")), QStringLiteral("fb"));
}

TEST(JsonReaders, CodesAndValueLabelsFromMapsAndFlattenedTexts)
{
    struct Case
    {
        const char *json;
        QString code;   // readJsonCode with fallback "fb"
        QString label;  // readJsonValueLabel with fallback "fb"
    };
    // Keys match in any letter case, and blank or null members are passed over. For the code, a
    // blank "code" gives way to "status", and a null "status" to "value". For the label, "value"
    // wins over "label". An empty map reads as its text form "{}", but a map with only unknown
    // keys gives the fallback.
    const std::vector<Case> cases = {
        {"{}", "{}", "{}"},
        {R"({"code":" ","status":3})", "3", "fb"},
        {R"({"CODE":"A1","value":"待开票"})", "A1", "待开票"},
        {R"({"status":null,"value":"v","label":"l"})", "v", "v"},
        {R"({"label":" 标签 ","name":"n"})", "fb", "标签"},
        {R"({"other":1})", "fb", "fb"},
        {R"("{code=1, value=待开票}")", "1", "待开票"},
        {R"("{Code: 02 ,VALUE : 已 开票 }")", "02", "已 开票"},
        {R"("plain text")", "plain text", "plain text"},
        {R"("  ")", "fb", "fb"},
        {"null", "fb", "fb"},
        {"7", "7", "7"},
        {R"("{code=,value=}")", "{code=,value=}", "{code=,value=}"},
        {R"("{barcode=9}")", "{barcode=9}", "{barcode=9}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = parse(c.json);
        // A text such as "{code=1, value=待开票}" is taken apart like a map. The whole key has to
        // match, so "{barcode=9}" has no code and comes back unchanged, as does a text whose
        // values are blank.
        EXPECT_EQ(readJsonCode(value, QStringLiteral("fb")), c.code);
        EXPECT_EQ(readJsonValueLabel(value, QStringLiteral("fb")), c.label);
    }
    EXPECT_EQ(readJsonCode(kNone), QString());
}

TEST(JsonReaders, EmbeddedJsonTextsAndStrictIntegers)
{
    EXPECT_EQ(asJsonMap(parse(R"({"b":1,"a":2})")).dump(), R"({"b":1,"a":2})");  // order kept
    // Json built from a string is a text value and is not parsed, so this checks that the reader
    // unpacks it, outer spaces included.
    EXPECT_EQ(asJsonMap(Json(R"( {"k":"v"} )")), parse(R"({"k":"v"})"));
    EXPECT_EQ(asJsonMap(Json("[1]")), Json::object());
    // Broken JSON and valid JSON of the wrong shape end alike, in an empty map and without an
    // exception.
    EXPECT_EQ(asJsonMap(Json("{broken")), Json::object());
    EXPECT_EQ(asJsonMap(parse("[1]")), Json::object());
    EXPECT_EQ(asJsonMap(kNone), Json::object());

    EXPECT_EQ(asJsonList(parse("[1,\"a\"]")), parse("[1,\"a\"]"));
    EXPECT_EQ(asJsonList(Json("[{\"key\":\"x\"}]")), parse("[{\"key\":\"x\"}]"));
    EXPECT_EQ(asJsonList(Json("{}")), Json::array());
    EXPECT_EQ(asJsonList(Json("[")), Json::array());
    EXPECT_EQ(asJsonList(Json(3)), Json::array());

    EXPECT_EQ(decodeJsonText("12.0"), Json(12.0));
    // A syntax error gives an empty optional, which callers can tell from a decoded JSON null.
    EXPECT_FALSE(decodeJsonText("{\"a\":}"));
    EXPECT_FALSE(decodeJsonText("\"\xff\""));  // not UTF-8

    // Stricter than readIntValue: no outer spaces and no hexadecimal. Leading zeros are allowed
    // and stay decimal, so "0017" is 17 and not the octal 15.
    const std::pair<const char *, std::optional<qint64>> integers[] = {
        {"12", 12}, {"-7", -7}, {"+3", 3}, {"0017", 17}, {"12.0", std::nullopt}, {"0x1F", std::nullopt},
        {" 12", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"9223372036854775808", std::nullopt},
    };
    for (const auto &[text, value] : integers)
        EXPECT_EQ(parseDecimalInteger(QString::fromUtf8(text)), value) << text;
}

// A server figure with more digits than a double carries is read with its own digits, or refused
// when the exact types cannot hold them either; never rounded through the nearest double.
TEST(JsonReaders, ServerFiguresBeyondADoubleKeepTheirDigits)
{
    using kestrin::ui::Quantity;
    // The two raw strings after the first are joined to it by the compiler, so this is one
    // document. Its members are checked one by one below, and g shows that numbers inside lists
    // get the same treatment.
    const auto decoded = decodeJsonText(R"({"a":12345678901234567.89,"b":0.1,"c":2.675,"d":1e3,)"
                                        R"("e":123456789012345678901234567890123456789012.5,"f":-1.000000000000000000001,)"
                                        R"("g":[99999999999999999999.99]})");
    ASSERT_TRUE(decoded);
    // Gives "none" when no exact quantity can be made, so a refused number is compared like the
    // others.
    const auto read = [&](const Json &value) {
        const auto q = Quantity::fromJson(value);
        return q ? q->shortestText().toStdString() : std::string("none");
    };
    EXPECT_EQ(read((*decoded)["a"]), "12345678901234567.89");
    EXPECT_EQ(read((*decoded)["g"][0]), "99999999999999999999.99");
    EXPECT_TRUE((*decoded)["b"].is_number_float());  // what a double carries stays a number
    EXPECT_EQ(read((*decoded)["b"]), "0.1");
    EXPECT_EQ(read((*decoded)["c"]), "2.675");
    EXPECT_EQ(read((*decoded)["d"]), "1000");
    EXPECT_EQ(read((*decoded)["e"]), "none");  // beyond the exact types: unreadable, not rounded
    EXPECT_EQ(read((*decoded)["f"]), "none");  // more decimals than they keep
    // The refused number is absent for the integer reader as well.
    EXPECT_EQ(readIntValue((*decoded)["e"]), std::nullopt);
}

// Where the first number sits that the exact types cannot hold, for the reply's error to name it;
// numbers a double or the exact types carry name nothing.
TEST(JsonReaders, TheFirstUnreadableNumberIsFoundWithItsPlace)
{
    // Each pair holds a document and the expected place, with nullptr when no number should be
    // named. Members are joined by dots and list positions are counted from 0, so "[1][2].y[2]" is
    // the root's second item, its third item, then the third entry of y. When e and f are both
    // unreadable, the first one, e, is named. Extra zeros at the end of a fraction do not make a
    // number unreadable.
    const std::pair<const char *, const char *> cases[] = {
        {R"({"a":12345678901234567.89,"b":[0.1,1e3,-0]})", nullptr},
        // A double's spelling of 17 significant digits is read as the double, past 18 decimals too.
        {R"({"r":1.2345678901234567e-05,"s":[3.3333333333333335E-4,-0.000012345678901234568,1.000000000000000000000]})", nullptr},
        {R"({"e":123456789012345678901234567890123456789012.5,"f":-1.000000000000000000001})", "e"},
        {R"({"code":0,"data":{"rows":[{"amount":1},{"id":7,"amount":1.0000000000000000000001}]}})", "data.rows[1].amount"},
        {R"([[0,{"x":null}],[true,"t",{"y":[1,2,99999999999999999999999999999999999999999]}]])", "[1][2].y[2]"},
        {R"({"list":[[],{},[1.00000000000000000001]],"n":1})", "list[2][0]"},
    };
    for (const auto &[text, place] : cases) {
        SCOPED_TRACE(text);
        const DecodedJson decoded = decodeJsonWithUnreadableNumbers(text);
        // An unreadable number does not fail the decoding: the document is still returned, and it
        // equals what decodeJsonText gives for the same text.
        ASSERT_TRUE(decoded.value);
        EXPECT_EQ(decoded.unreadableNumberAt.value_or(QStringLiteral("<none>")), QString::fromUtf8(place ? place : "<none>"));
        EXPECT_EQ(decodeJsonText(text), decoded.value);
    }
    EXPECT_TRUE((*decodeJsonText(R"({"r":1.2345678901234567e-05})"))["r"].is_number_float());
}

namespace {

// Puts inner inside depth pairs of brackets: depth 2 with "{}" gives "[[{}]]", and without inner
// the innermost list is empty.
std::string nestedLists(int depth, const std::string &inner = std::string())
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

// Builds depth maps around the number 1: depth 2 gives {"k":{"k":1}}. The number adds no level of
// its own, so nestedMaps(kJsonNestingLimit) is still accepted.
std::string nestedMaps(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "{\"k\":";
    return text + "1" + std::string(std::size_t(depth), '}');
}

} // namespace

TEST(JsonReaders, OutsideJsonNestingIsLimited)
{
    struct Case
    {
        const char *name;
        std::string text;
        bool decoded;
    };
    // Both container kinds are tried at the limit and one level past it. The row with a shallow
    // first item shows that later items are measured too, because the outer list adds one level to
    // the deep one. The rows of twenty thousand levels must be refused without exhausting the
    // stack.
    const std::vector<Case> cases = {
        {"lists_at_the_limit", nestedLists(kJsonNestingLimit), true},
        {"lists_one_deeper", nestedLists(kJsonNestingLimit + 1), false},
        {"maps_at_the_limit", nestedMaps(kJsonNestingLimit), true},
        {"maps_one_deeper", nestedMaps(kJsonNestingLimit + 1), false},
        {"mixed_one_deeper", "{\"a\":" + nestedLists(kJsonNestingLimit, "{}") + "}", false},
        {"deep_value_after_a_shallow_one", "[[1]," + nestedLists(kJsonNestingLimit) + "]", false},
        {"twenty_thousand_lists", nestedLists(20000), false},
        {"twenty_thousand_maps", nestedMaps(20000), false},
        {"twenty_thousand_unclosed", std::string(20000, '['), false},
        {"deep_message_payload", R"({"type":1,"content":)" + nestedLists(20000) + "}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> decoded = decodeJsonText(c.text);
        ASSERT_EQ(decoded.has_value(), c.decoded);
        if (decoded) {
            // Every reader and copy of what passed walks it safely.
            const Json copy = *decoded;
            // The built texts have no spaces, so dumping an accepted value gives back exactly the
            // input.
            EXPECT_EQ(copy.dump(), c.text);
            EXPECT_TRUE(jsonTextForm(copy).has_value());
        }
    }
    // A reply gathering many records leaves the part past the limit out and keeps the rest.
    const struct
    {
        const char *name;
        std::string text;
        // What remains after the cut. For maps, each {"k": is five characters, so position (limit
        // - 1) × 5 is the innermost 1; replacing it with {} gives limit maps, the last one empty.
        // In the record row the outer map, the list and the record use three levels, which leaves
        // limit - 3 lists for "c", and the record after it survives whole.
        std::string kept;
    } leftOut[] = {
        {"lists_one_deeper", nestedLists(kJsonNestingLimit + 1), nestedLists(kJsonNestingLimit)},
        {"map_member_one_deeper", nestedMaps(kJsonNestingLimit + 1),
         nestedMaps(kJsonNestingLimit - 1).replace(std::size_t(kJsonNestingLimit - 1) * 5, 1, "{}")},
        {"deep_record_among_others", R"({"records":[{"n":1,"c":)" + nestedLists(20000) + R"(},{"n":2}]})",
         R"({"records":[{"n":1,"c":)" + nestedLists(kJsonNestingLimit - 3) + R"(},{"n":2}]})"},
    };
    for (const auto &c : leftOut) {
        SCOPED_TRACE(c.name);
        // leaveOut changes the result only for depth: what was refused above as a whole now
        // decodes with its deepest part missing.
        const std::optional<Json> decoded = decodeJsonText(c.text, DeepJson::leaveOut);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->dump(), c.kept);
    }
    // Text that is never closed is not valid JSON, so leaving parts out cannot rescue it.
    EXPECT_FALSE(decodeJsonText(std::string(20000, '['), DeepJson::leaveOut).has_value());
    // A text field holding deep JSON reads as no map and no list.
    EXPECT_EQ(asJsonList(Json(nestedLists(20000))), Json::array());
    EXPECT_EQ(asJsonMap(Json(nestedMaps(20000))), Json::object());
}
