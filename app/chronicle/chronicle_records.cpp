/*
 * Turns the backend's loosely typed JSON into the texts, icon names, dates and counts the
 * chronicle shows, and builds the JSON a saved moment is sent as. Label functions read fields
 * through one text helper whose empty result stands for a missing value, then fall back to another
 * field or a fixed text. Dates and times are cut from timestamp strings by position, without
 * parsing or time zone conversion. The functions keep no changing state, so they can be called in
 * any order.
 */
#include "app/chronicle/chronicle_records.h"

#include "app/backend/api_exception.h"
#include "app/backend/api_url.h"

namespace kestrin::chronicle {

using backend::jsonAt;
using backend::jsonTextForm;
using backend::textOrFallback;

std::optional<qint64> readIntLoose(const Json &value)
{
    // Only a JSON integer is taken directly. A string such as "12" goes through its text form, and
    // a value without a text form is parsed as empty text.
    if (value.is_number_integer())
        return backend::readIntValue(value);
    return backend::parseIntegerLiteral(jsonTextForm(value).value_or(QString()));
}

std::optional<double> readDoubleLoose(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    return backend::parseDecimalLiteral(jsonTextForm(value).value_or(QString()));
}

QStringList readStringList(const Json &value)
{
    QStringList texts;
    if (!value.is_array())
        return texts;
    for (const Json &item : value) {
        const QString text = jsonTextForm(item).value_or(QString());
        if (!text.trimmed().isEmpty())
            texts.append(text);
    }
    return texts;
}

QList<Json> readMapList(const Json &value)
{
    return backend::readJsonMapList(value, [](const Json &map) { return map; });
}

std::optional<Json> mapOrNull(const Json &value)
{
    // A value that is no map comes back as an empty map here, so one emptiness test covers both
    // cases.
    Json map = backend::asStringKeyedMap(value);
    if (map.empty())
        return std::nullopt;
    return map;
}

QString countText(const Json &value)
{
    return QString::number(readIntLoose(value).value_or(0));
}

const QStringList &chronicleMoods()
{
    static const QStringList moods{QStringLiteral("开心"), QStringLiteral("满足"), QStringLiteral("平静"),
                                   QStringLiteral("想念"), QStringLiteral("疲惫"), QStringLiteral("难过"),
                                   QStringLiteral("迷茫")};
    return moods;
}

const QStringList &defaultMomentTags()
{
    static const QStringList tags{QStringLiteral("日常"), QStringLiteral("家人"), QStringLiteral("朋友"),
                                  QStringLiteral("工作"), QStringLiteral("独处"), QStringLiteral("旅行"),
                                  QStringLiteral("纪念日"), QStringLiteral("晚风")};
    return tags;
}

QString moodIconOf(const QString &mood)
{
    // The match is exact, without trimming. 平静 has no branch of its own and gets the spa leaf
    // through the final return.
    if (mood == QStringLiteral("开心") || mood == QStringLiteral("满足"))
        return QStringLiteral("sentiment_satisfied");
    if (mood == QStringLiteral("想念"))
        return QStringLiteral("favorite_border");
    if (mood == QStringLiteral("疲惫"))
        return QStringLiteral("bedtime");
    if (mood == QStringLiteral("难过"))
        return QStringLiteral("sentiment_dissatisfied");
    if (mood == QStringLiteral("迷茫"))
        return QStringLiteral("blur_on");
    return QStringLiteral("spa");
}

namespace {

struct WeatherCode
{
    const char *code;
    const char *label;
    const char *icon;
};

// Codes must stay lower-case ASCII: findWeather lowers its key before comparing and reads them as
// Latin-1, while the labels are decoded as UTF-8.
constexpr WeatherCode kWeatherCodes[] = {
    {"sunny", "晴", "wb_sunny"},
    {"cloudy", "多云", "cloud_queue"},
    {"rainy", "雨", "water_drop"},
    {"windy", "有风", "air"},
};

// The result points into the static table, so callers never free it; null means an unknown code.
const WeatherCode *findWeather(const QString &code)
{
    const QString key = code.trimmed().toLower();
    for (const WeatherCode &entry : kWeatherCodes) {
        if (key == QLatin1String(entry.code))
            return &entry;
    }
    return nullptr;
}

QString textAt(const Json &map, const char *key)
{
    return textOrFallback(jsonAt(map, key));
}

}  // namespace

QString weatherLabel(const QString &code)
{
    if (const WeatherCode *entry = findWeather(code))
        return QString::fromUtf8(entry->label);
    // An unknown code keeps its letter case, because the lower-casing happens only inside
    // findWeather.
    const QString text = code.trimmed();
    return text.isEmpty() ? QStringLiteral("未记录天气") : text;
}

QString weatherIconOf(const QString &code)
{
    const WeatherCode *entry = findWeather(code);
    return entry ? QString::fromUtf8(entry->icon) : QStringLiteral("cloud");
}

QString formatDateKey(QDate date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString momentDateLabel(const Json &moment)
{
    QString text = textAt(moment, "occurredAt");
    if (text.isEmpty())
        text = textAt(moment, "dateKey");
    // The first ten characters are the date part: "2026-03-07T21:45:00" gives "2026-03-07".
    // Shorter text is shown whole.
    if (text.size() >= 10)
        return text.left(10);
    return text.isEmpty() ? QStringLiteral("未知日期") : text;
}

QString momentTimeLabel(const Json &moment)
{
    for (const char *key : {"occurredAt", "createdAt"}) {
        const QString text = textAt(moment, key);
        // Sixteen characters are the least that hold positions 11 to 15: "2026-03-07T21:45:00"
        // gives "21:45". A bare date is too short, so createdAt is tried next.
        if (text.size() >= 16)
            return text.mid(11, 5);
    }
    return QStringLiteral("此刻");
}

QString momentTitleLabel(const Json &moment)
{
    const QString title = textAt(moment, "title");
    // A title the content already begins with would show the same words twice, so the time label
    // replaces it: title "今天" with content "今天下雨" gives something like "21:45 的片刻".
    if (!title.isEmpty() && !textAt(moment, "content").startsWith(title))
        return title;
    return momentTimeLabel(moment) + QStringLiteral(" 的片刻");
}

QString momentMood(const Json &moment)
{
    return textOrFallback(jsonAt(moment, "mood"), QString::fromUtf8(kDefaultMood));
}

QString momentIdText(const Json &moment)
{
    return textAt(moment, "id");
}

QString momentPhotoUrl(const Json &photo)
{
    const QString url = textAt(photo, "url");
    return url.isEmpty() ? url : backend::resolveResourceUrl(url);
}

QString momentPhotoObjectKey(const QString &fileName, qint64 epochMicros)
{
    const QString lower = fileName.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    QString extension;
    if (dot >= 0) {
        // Only a-z and 0-9 after the last dot survive: "a.tar.GZ" gives "gz". A name with no dot,
        // or nothing usable after it, becomes "jpg".
        for (const QChar c : lower.mid(dot + 1)) {
            if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                extension.append(c);
        }
    }
    if (extension.isEmpty())
        extension = QStringLiteral("jpg");
    // At 1700000000123456 the remainder 123456 is "2n9c" in base 36, so the key ends in
    // "1700000000123456_2n9c.jpg". The file name adds only its extension, so photos sharing an
    // extension need different clock values.
    const QString suffix = QString::number(epochMicros % 1000000, 36);
    return QStringLiteral("tessel/moment/%1_%2.%3").arg(epochMicros).arg(suffix, extension);
}

Json makeMomentPhoto(const Json &uploadData, const QString &fileName, qint64 epochMicros)
{
    // The id is stored as text even when the backend sends a number; the pick time stands in when
    // there is none.
    QString id = textAt(uploadData, "id");
    if (id.isEmpty())
        id = QString::number(epochMicros);
    QString name = textAt(uploadData, "originName");
    if (name.isEmpty())
        name = textAt(uploadData, "name");
    if (name.isEmpty())
        name = fileName;
    return Json{{"id", id.toStdString()},
                {"kind", "image"},
                {"tone", "soft"},
                {"url", textAt(uploadData, "url").toStdString()},
                {"name", name.toStdString()}};
}

namespace {

template <typename T, typename Write>
Json orNull(const std::optional<T> &value, Write write)
{
    return value ? write(*value) : Json();
}

Json textOrNull(const std::optional<QString> &text)
{
    return orNull(text, [](const QString &value) { return backend::nullIfBlank(value); });
}

}  // namespace

Json momentWrittenForm(const MomentDraft &draft)
{
    // Starting from an explicit array makes an empty list go out as [] rather than null.
    Json tags = Json::array();
    // Tags past the fourth are dropped without notice, as are photos below.
    for (const QString &tag : draft.tags.mid(0, kMaxMomentTags))
        tags.push_back(tag.toStdString());
    Json photos = Json::array();
    for (const Json &photo : draft.photos.mid(0, kMaxMomentPhotos))
        photos.push_back(photo);
    const auto number = [](double value) { return Json(value); };
    // A blank title is sent as null, but blank content as an empty string.
    return Json{{"title", backend::nullIfBlank(draft.title)},
                {"content", draft.content.trimmed().toStdString()},
                {"mood", draft.mood.toStdString()},
                {"weather", textOrNull(draft.weather)},
                {"location", textOrNull(draft.location)},
                {"longitude", orNull(draft.longitude, number)},
                {"latitude", orNull(draft.latitude, number)},
                {"locationSource", textOrNull(draft.locationSource)},
                {"tags", tags},
                {"photos", photos}};
}

QStringList tagOptions(const QStringList &suggested)
{
    QStringList options;
    for (const QString &tag : defaultMomentTags() + suggested) {
        const QString text = tag.trimmed();
        // Repeats and blanks take up no place. The eight defaults come first, so at most four
        // suggested tags fit under the cap of twelve.
        if (text.isEmpty() || options.contains(text))
            continue;
        options.append(text);
        if (options.size() == kMaxTagOptions)
            break;
    }
    return options;
}

QString tagSummary(const QStringList &tags)
{
    if (tags.isEmpty())
        return QStringLiteral("未添加");
    if (tags.size() == 1)
        return tags.first();
    return QStringLiteral("%1 +%2").arg(tags.first()).arg(tags.size() - 1);
}

QList<QDate> calendarGridDays(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. 1 March 2026 is a Sunday, so the grid
    // starts six days earlier, on 23 February. Such a month needs 37 cells, more than five weeks,
    // hence 42.
    const QDate start = first.addDays(-(first.dayOfWeek() - 1));
    QList<QDate> days;
    days.reserve(42);
    for (int i = 0; i < 42; ++i)
        days.append(start.addDays(i));
    return days;
}

QDate shiftMonth(QDate month, int step)
{
    // Stepping from the first day avoids the clamping of long months, such as 31 January to 28
    // February.
    return QDate(month.year(), month.month(), 1).addMonths(step);
}

QHash<QString, qint64> readCalendarCounts(const Json &data)
{
    QHash<QString, qint64> counts;
    const Json map = backend::asStringKeyedMap(data);
    // An unreadable count keeps its date key with 0 instead of being left out.
    for (auto it = map.begin(); it != map.end(); ++it)
        counts.insert(QString::fromStdString(it.key()), readIntLoose(it.value()).value_or(0));
    return counts;
}

QString resolvedAddressOf(const Json &data)
{
    // The type is checked first because get<bool> throws on any other type; "true" as a string or
    // 1 therefore counts as no success.
    const Json &success = jsonAt(data, "success");
    if (!success.is_boolean() || !success.get<bool>())
        return QString();
    return textAt(data, "displayAddress");
}

WeatherReading weatherReadingOf(const Json &data)
{
    const Json &success = jsonAt(data, "success");
    // The empty code still works with the label functions: weatherIconOf gives "cloud" for it.
    if (!success.is_boolean() || !success.get<bool>())
        return {QString(), QString::fromUtf8(kWeatherUnavailable)};
    return {textOrFallback(jsonAt(data, "category"), QStringLiteral("cloudy")),
            textOrFallback(jsonAt(data, "displayText"), QStringLiteral("天气已获取"))};
}

QString chronicleErrorText(std::exception_ptr error)
{
    try {
        // An exception_ptr can only be inspected by rethrowing it, and rethrowing a null one is
        // undefined, hence the test. Null and every other exception type end at the generic text.
        if (error)
            std::rethrow_exception(error);
    } catch (const backend::ApiException &failure) {
        return failure.message();
    } catch (...) {
    }
    return QStringLiteral("服务暂时不可用，请稍后再试。");
}

}  // namespace kestrin::chronicle
