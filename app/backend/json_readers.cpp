#include "app/backend/json_readers.h"
#include "app/backend/json_number_places.h"

#include "app/ui/format/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

namespace kestrin::backend {

namespace {

const Json &nullJson()
{
    static const Json value;
    return value;
}

// Shortest round-trip form, written the way the backend's own clients print doubles: a decimal
// point always, exponent form from 1e21 up and below 1e-6.
QString doubleTextForm(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);  // e.g. "-1.2345e+20"
    const bool negative = scientific.front() == '-';
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (scientific[i] != '.')
            digits += scientific[i];
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    const int k = int(digits.size());
    const int n = exponent + 1;  // position of the decimal point relative to the digits

    std::string text;
    if (k <= n && n <= 21) {
        text = digits + std::string(n - k, '0') + ".0";
    } else if (0 < n && n <= 21) {
        text = digits.substr(0, n) + '.' + digits.substr(n);
    } else if (-6 < n && n <= 0) {
        text = "0." + std::string(-n, '0') + digits;
    } else {
        text = digits.substr(0, 1);
        if (k > 1)
            text += '.' + digits.substr(1);
        text += 'e';
        text += (n - 1 >= 0 ? "+" : "-");
        text += std::to_string(std::abs(n - 1));
    }
    return QString::fromStdString((negative ? "-" : "") + text);
}

QString listingTextForm(const Json &value)
{
    QStringList items;
    if (value.is_array()) {
        for (const Json &item : value)
            items.append(jsonTextForm(item).value_or(QStringLiteral("null")));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    for (auto it = value.begin(); it != value.end(); ++it)
        items.append(fromJsonString(it.key()) + QStringLiteral(": ") + jsonTextForm(it.value()).value_or(QStringLiteral("null")));
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// A floating number truncated toward zero; none when it has no integer value or its whole part
// lies outside qint64 (read as absent, like a text that does not fit).
std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    constexpr double twoTo63 = 9223372036854775808.0;
    if (whole >= twoTo63 || whole < -twoTo63)
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> numberAsInt(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        if (raw > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(raw);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return truncated(value.get<double>());
    return std::nullopt;
}

QString readByPatternOrKeys(const Json &value, const QString &fallback, const char *const keys[4],
                            const QRegularExpression &pattern)
{
    const Json map = asStringKeyedMap(value);
    if (map.empty()) {
        const QString text = textOrFallback(value);
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            return text.isEmpty() ? fallback : text;
        return textOrFallback(Json(toJsonString(match.captured(1))), fallback);
    }
    for (int i = 0; i < 4; ++i) {
        if (const auto text = textOrNull(jsonAt(map, keys[i])))
            return *text;
    }
    return fallback;
}

} // namespace

const Json &jsonAt(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return nullJson();
    const auto it = map.find(key);
    return it == map.end() ? nullJson() : *it;
}

std::optional<QString> jsonTextForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return std::nullopt;
    case Json::value_t::string:
        return fromJsonString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return doubleTextForm(value.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
        return listingTextForm(value);
    case Json::value_t::binary:
        return QStringLiteral("[]");
    }
    return std::nullopt;
}

std::optional<qint64> parseIntegerLiteral(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    bool ok = false;
    const QString hex = match.captured(2);
    // Parse the magnitude unsigned so that the lowest value still fits after the sign.
    const quint64 magnitude = hex.isEmpty() ? match.captured(3).toULongLong(&ok, 10) : hex.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (negative) {
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<qint64> parseDecimalInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return parseIntegerLiteral(text);
}

namespace {

// The number as the server wrote it, when a double would change it: a float literal with more
// significant digits than a double carries is kept as its text, so the exact readers take its own
// digits (or, beyond what they hold, refuse it) instead of the nearest double. The place of the first
// number the exact types cannot hold either is kept for the reader's error.
class ExactNumberParser : public nlohmann::detail::json_sax_dom_callback_parser<Json> {
public:
    using json_sax_dom_callback_parser::json_sax_dom_callback_parser;

    bool null() { return valueStarts() && json_sax_dom_callback_parser::null(); }
    bool boolean(bool value) { return valueStarts() && json_sax_dom_callback_parser::boolean(value); }
    bool number_integer(number_integer_t value) { return valueStarts() && json_sax_dom_callback_parser::number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return valueStarts() && json_sax_dom_callback_parser::number_unsigned(value); }
    bool string(string_t &value) { return valueStarts() && json_sax_dom_callback_parser::string(value); }
    bool binary(binary_t &value) { return valueStarts() && json_sax_dom_callback_parser::binary(value); }
    bool start_object(std::size_t size)
    {
        valueStarts();
        m_path.push_back({false, {}, 0});
        return json_sax_dom_callback_parser::start_object(size);
    }
    bool key(string_t &name)
    {
        m_path.back().key = name;
        return json_sax_dom_callback_parser::key(name);
    }
    bool end_object()
    {
        m_path.pop_back();
        return json_sax_dom_callback_parser::end_object();
    }
    bool start_array(std::size_t size)
    {
        valueStarts();
        m_path.push_back({true, {}, 0});
        return json_sax_dom_callback_parser::start_array(size);
    }
    bool end_array()
    {
        m_path.pop_back();
        return json_sax_dom_callback_parser::end_array();
    }

    bool number_float(number_float_t value, const string_t &written)
    {
        valueStarts();
        // The lexer hands the literal over with the C library's decimal point of the current
        // locale in place of '.' (a comma under de_DE): the server wrote '.'.
        string_t literal = written;
        if (const char point = *std::localeconv()->decimal_point; point != '.' && point != '\0')
            std::replace(literal.begin(), literal.end(), point, '.');
        switch (exactness(value, literal)) {
        case Exactness::double_:
            return json_sax_dom_callback_parser::number_float(value, written);
        case Exactness::unreadable:
            if (!m_unreadableAt)
                m_unreadableAt = pathText();
            break;
        case Exactness::text:
            break;
        }
        return json_sax_dom_callback_parser::string(literal);
    }

    const std::optional<QString> &unreadableAt() const { return m_unreadableAt; }

private:
    enum class Exactness { double_, text, unreadable };
    struct Level
    {
        bool list;
        std::string key;  // of a map: the member being read
        std::size_t count;  // of a list: the elements begun so far
    };

    // A double when it carries the literal's value; else the literal as text when the exact types
    // hold it; else a double when the literal has no more significant digits than a double's own
    // spelling (a tiny or huge figure written from a double); else unreadable.
    static Exactness exactness(double value, const std::string &literal)
    {
        std::string digits;
        for (char c : literal) {
            if (c == 'e' || c == 'E')
                break;
            if (c >= '0' && c <= '9')
                digits += c;
        }
        if (digits.size() <= 15)
            return Exactness::double_;
        if (const auto exact = ui::Quantity::parse(literal)) {
            if (!std::isfinite(value))
                return Exactness::text;
            char buffer[32];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
            const auto nearest = ui::Quantity::parse(std::string_view(buffer, std::size_t(written.ptr - buffer)));
            return nearest && nearest->compareTo(*exact) == std::strong_ordering::equal ? Exactness::double_ : Exactness::text;
        }
        const std::size_t first = digits.find_first_not_of('0');
        const std::size_t significant = first == std::string::npos ? 0 : digits.find_last_not_of('0') + 1 - first;
        return significant <= 17 ? Exactness::double_ : Exactness::unreadable;
    }

    bool valueStarts()
    {
        if (!m_path.empty() && m_path.back().list)
            ++m_path.back().count;
        return true;
    }

    QString pathText() const
    {
        QString text;
        for (const Level &level : m_path) {
            if (level.list) {
                text += QLatin1Char('[') + QString::number(level.count - 1) + QLatin1Char(']');
            } else {
                if (!text.isEmpty())
                    text += QLatin1Char('.');
                text += QString::fromStdString(level.key);
            }
        }
        return text;
    }

    std::vector<Level> m_path;
    std::optional<QString> m_unreadableAt;
};

}  // namespace

std::optional<Json> decodeJsonText(std::string_view text, DeepJson deep) { return decodeJsonWithUnreadableNumbers(text, deep).value; }

DecodedJson decodeJsonWithUnreadableNumbers(std::string_view text, DeepJson deep)
{
    // The parser itself keeps its nesting on the heap; the callback sees each list or map open with
    // the count of those around it and drops any that passes the limit. Destroying the dropped part
    // does not recurse.
    bool tooDeep = false;
    const Json::parser_callback_t limitNesting = [&tooDeep](int depth, Json::parse_event_t event, Json &) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && depth >= kJsonNestingLimit) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json decoded;
    ExactNumberParser parser(decoded, limitNesting, false);
    const bool read = Json::sax_parse(text.begin(), text.end(), &parser, nlohmann::detail::input_format_t::json, true);
    if (!read || parser.is_errored() || (tooDeep && deep == DeepJson::refuseWhole))
        return {};
    if (decoded.is_discarded())
        decoded = nullptr;
    return {std::move(decoded), parser.unreadableAt()};
}

Json asJsonMap(const Json &value)
{
    if (value.is_object())
        return value;
    if (value.is_string()) {
        if (auto decoded = decodeJsonText(value.get_ref<const std::string &>()); decoded && decoded->is_object())
            return std::move(*decoded);
    }
    return Json::object();
}

Json asJsonList(const Json &value)
{
    if (value.is_array())
        return value;
    if (value.is_string()) {
        if (auto decoded = decodeJsonText(value.get_ref<const std::string &>()); decoded && decoded->is_array())
            return std::move(*decoded);
    }
    return Json::array();
}

std::optional<double> parseDecimalLiteral(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?)(NaN|Infinity|(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString body = match.captured(2);
    const double sign = match.captured(1) == QLatin1String("-") ? -1.0 : 1.0;
    if (body == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (body == QLatin1String("Infinity"))
        return sign * std::numeric_limits<double>::infinity();
    const std::string raw = body.toStdString();
    double value = 0;
    const auto result = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return sign * (raw.find_first_of("123456789") != std::string::npos && raw.find("e-") == std::string::npos
                               && raw.find("E-") == std::string::npos
                           ? std::numeric_limits<double>::infinity()
                           : 0.0);
    if (result.ec != std::errc())
        return std::nullopt;
    return sign * value;
}

QString textOrFallback(const Json &value, const QString &fallback)
{
    const auto text = jsonTextForm(value);
    if (!text)
        return fallback;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

Json nullIfBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
}

std::optional<QString> textOrNull(const Json &value)
{
    const auto text = jsonTextForm(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<qint64> readIntValue(const Json &value)
{
    if (value.is_number())
        return numberAsInt(value);
    const QString text = jsonTextForm(value).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return parseIntegerLiteral(text);
}

qint64 readJsonInt(const Json &value, qint64 fallback)
{
    if (value.is_number())
        return numberAsInt(value).value_or(fallback);
    return parseIntegerLiteral(jsonTextForm(value).value_or(QString())).value_or(fallback);
}

std::optional<qint64> readJsonOptionalInt(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (const auto parsed = parseIntegerLiteral(jsonTextForm(value).value_or(QString())))
        return parsed;
    if (value.is_number())
        return numberAsInt(value);
    return std::nullopt;
}

double readJsonDouble(const Json &value, double fallback)
{
    if (value.is_number_float())
        return value.get<double>();
    if (value.is_number_integer())
        return double(value.get<qint64>());
    if (value.is_number_unsigned())
        return double(value.get<quint64>());
    return parseDecimalLiteral(jsonTextForm(value).value_or(QString())).value_or(fallback);
}

bool readJsonBool(const Json &value, bool fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    const QString text = jsonTextForm(value).value_or(QString()).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

Json asStringKeyedMap(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

QString firstFilledText(const QStringList &texts, const QString &fallback)
{
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}

QString readJsonCode(const Json &value, const QString &fallback)
{
    static const char *const keys[4] = {"code", "CODE", "status", "value"};
    static const QRegularExpression pattern(QStringLiteral(R"(\bcode\b\s*[:=]\s*([^,}\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    return readByPatternOrKeys(value, fallback, keys, pattern);
}

QString readJsonValueLabel(const Json &value, const QString &fallback)
{
    static const char *const keys[4] = {"value", "VALUE", "label", "name"};
    static const QRegularExpression pattern(QStringLiteral(R"(\bvalue\b\s*[:=]\s*([^,}]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    return readByPatternOrKeys(value, fallback, keys, pattern);
}

std::optional<int> intIfFits(std::optional<qint64> value)
{
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

int pageCountFor(qint64 total, qint64 pageSize)
{
    if (total <= 0 || pageSize <= 0)
        return 1;
    const qint64 pages = total / pageSize + (total % pageSize != 0 ? 1 : 0);
    return int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
}

} // namespace kestrin::backend
