// The chronicle's pure readers and labels: loose numbers, lists, counters, moods and weather, the
// date, time and title labels, the photo key, the written form and the calendar grid.
#include "app/chronicle/chronicle_records.h"

#include "app/backend/api_exception.h"

#include <gtest/gtest.h>

using namespace kestrin::chronicle;

namespace chronicle_records_test {

Json json(const char *text) { return Json::parse(text); }

TEST(ChronicleReaders, LooseIntegersAndReals)
{
    // Each row gives one JSON value and what both readers make of it; an empty optional means the
    // value is refused.
    struct Case
    {
        const char *value;
        std::optional<qint64> integer;
        std::optional<double> real;
    };
    // Text is trimmed and read like a number. The integer reader refuses 3.0 although it is whole,
    // and 1e19, which is beyond the qint64 range of about 9.2e18. Booleans, arrays, null and empty
    // text give nothing in either reader.
    const Case cases[] = {
        {"12", 12, 12.0},     {"\"12\"", 12, 12.0},      {"\" -7 \"", -7, -7.0},
        {"3.0", {}, 3.0},     {"\"abc\"", {}, {}},       {"null", {}, {}},
        {"\"\"", {}, {}},     {"true", {}, {}},          {"\"116.4\"", {}, 116.4},
        {"12.5", {}, 12.5},   {"[1]", {}, {}},           {"1e19", {}, 1e19},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(readIntLoose(json(c.value)), c.integer);
        EXPECT_EQ(readDoubleLoose(json(c.value)), c.real);
    }
    EXPECT_EQ(readIntLoose(Json()), std::nullopt);  // missing
}

TEST(ChronicleReaders, ListsMapsAndCounters)
{
    // Blank strings and null are dropped and the number 3 becomes text, but a kept string is not
    // trimmed: the spaces around the first tag survive.
    EXPECT_EQ(readStringList(json(R"([" 日常 ", "", "  ", null, 3, "家人"])")),
              (QStringList{" 日常 ", "3", "家人"}));
    // A bare string is not wrapped into a list of one.
    EXPECT_TRUE(readStringList(json(R"("日常")")).isEmpty());
    // Entries that are not objects become empty objects instead of being dropped, so the positions
    // in the list still match the input.
    const QList<Json> maps = readMapList(json(R"([{"id":1}, 3, "x"])"));
    ASSERT_EQ(maps.size(), 3);
    EXPECT_EQ(maps[0], json(R"({"id":1})"));
    EXPECT_TRUE(maps[1].empty() && maps[1].is_object());
    // An empty object counts as no map, the same as a value of the wrong type.
    EXPECT_EQ(mapOrNull(json("{}")), std::nullopt);
    EXPECT_EQ(mapOrNull(json("[1]")), std::nullopt);
    EXPECT_EQ(mapOrNull(json(R"({"a":1})")), json(R"({"a":1})"));
    // A counter shows whole numbers, given as a number or as text. A fraction, null or other text
    // shows as 0. The dumped value in the message tells which pair failed.
    for (const auto &[value, text] : std::vector<std::pair<Json, QString>>{
             {json("12"), "12"}, {json("\"12\""), "12"}, {json("12.5"), "0"}, {Json(), "0"}, {json("\"x\""), "0"}})
        EXPECT_EQ(countText(value), text) << value.dump();
}

TEST(ChronicleLabels, MoodsAndWeather)
{
    EXPECT_EQ(chronicleMoods().size(), 7);
    EXPECT_EQ(chronicleMoods().first(), "开心");
    // A blank mood and an absent one both fall back to 平静, while a mood outside the built-in seven
    // is kept as written.
    EXPECT_EQ(momentMood(json(R"({"mood":"  "})")), "平静");
    EXPECT_EQ(momentMood(json(R"({})")), "平静");
    EXPECT_EQ(momentMood(json(R"({"mood":"雀跃"})")), "雀跃");
    // 雀跃 is not a built-in mood and gets the same spa icon as 平静, so an unknown mood still has an
    // icon.
    const std::pair<const char *, const char *> moodIcons[] = {
        {"开心", "sentiment_satisfied"}, {"满足", "sentiment_satisfied"}, {"想念", "favorite_border"},
        {"疲惫", "bedtime"}, {"难过", "sentiment_dissatisfied"}, {"迷茫", "blur_on"}, {"平静", "spa"}, {"雀跃", "spa"}};
    for (const auto &[mood, icon] : moodIcons)
        EXPECT_EQ(moodIconOf(QString::fromUtf8(mood)), icon) << mood;

    struct Case
    {
        const char *code;
        const char *label;
        const char *icon;
    };
    // Known codes match after trimming and without regard to case. Text that is no known code,
    // such as 雾, is trimmed and used as its own label with the plain cloud icon; blank text gets
    // the label for unrecorded weather.
    const Case cases[] = {{" Sunny ", "晴", "wb_sunny"}, {"CLOUDY", "多云", "cloud_queue"}, {"rainy", "雨", "water_drop"},
                          {"windy", "有风", "air"},      {" 雾 ", "雾", "cloud"},          {"  ", "未记录天气", "cloud"},
                          {"", "未记录天气", "cloud"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(weatherLabel(QString::fromUtf8(c.code)), QString::fromUtf8(c.label));
        EXPECT_EQ(weatherIconOf(QString::fromUtf8(c.code)), c.icon);
    }
}

TEST(ChronicleLabels, DateTimeAndTitle)
{
    struct Case
    {
        const char *moment;
        const char *date;
        const char *time;
        const char *title;
    };
    // The date comes from occurredAt, then dateKey, and a text such as 昨天 is shown as it stands.
    // The time comes from occurredAt, then createdAt, then 此刻, so in the fourth row date and time
    // have different sources. A title that merely repeats the opening of the content, as in the
    // first row, gives way to a title made from the time.
    const Case cases[] = {
        {R"({"occurredAt":"2026-01-05T21:07:33","title":"晚饭","content":"晚饭吃了面"})", "2026-01-05", "21:07",
         "21:07 的片刻"},
        {R"({"occurredAt":"2026-01-05 21:07:33","title":" 晚饭 ","content":"今天很累"})", "2026-01-05", "21:07", "晚饭"},
        {R"({"occurredAt":"2026-01-05","content":"x"})", "2026-01-05", "此刻", "此刻 的片刻"},
        {R"({"occurredAt":"2026-01-05","createdAt":"2026-01-06 08:30:00"})", "2026-01-05", "08:30", "08:30 的片刻"},
        {R"({"dateKey":"2026-01-05"})", "2026-01-05", "此刻", "此刻 的片刻"},
        {R"({"occurredAt":"  ","dateKey":"2026-01-05"})", "2026-01-05", "此刻", "此刻 的片刻"},
        {R"({"occurredAt":"昨天"})", "昨天", "此刻", "此刻 的片刻"},
        {R"({})", "未知日期", "此刻", "此刻 的片刻"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.moment);
        const Json moment = json(c.moment);
        EXPECT_EQ(momentDateLabel(moment), QString::fromUtf8(c.date));
        EXPECT_EQ(momentTimeLabel(moment), QString::fromUtf8(c.time));
        EXPECT_EQ(momentTitleLabel(moment), QString::fromUtf8(c.title));
    }
    // The year is padded to four digits, and month and day to two.
    EXPECT_EQ(formatDateKey(QDate(26, 3, 7)), "0026-03-07");
    EXPECT_EQ(formatDateKey(QDate(2026, 11, 17)), "2026-11-17");
}

TEST(ChroniclePhotos, ObjectKeyAndPhotoMap)
{
    // The part within the second is 123456, which in base 36 is 2n9c: 2×46656 + 23×1296 + 9×36 +
    // 12.
    const qint64 t = 1767225600123456;
    // The extension is what follows the last dot, lowercased, with everything but plain letters
    // and digits removed. If nothing is left, or there is no dot, it is jpg. The row ending in
    // Png! shows that a stray sign is stripped and does not trigger the fallback.
    const std::pair<const char *, const char *> cases[] = {
        {"IMG_0001.JPEG", "jpeg"}, {"photo", "jpg"}, {"a.b.", "jpg"}, {"x.漢字", "jpg"},
        {"x.tar.gz", "gz"},        {"y.J-P_G", "jpg"}, {"z.Png!", "png"}};
    for (const auto &[name, extension] : cases)
        EXPECT_EQ(momentPhotoObjectKey(QString::fromUtf8(name), t),
                  QStringLiteral("tessel/moment/1767225600123456_2n9c.") + extension)
            << name;
    // On a whole second the suffix is a single 0, without padding.
    EXPECT_EQ(momentPhotoObjectKey(QStringLiteral("x.JPG"), 1767225600000000),
              "tessel/moment/1767225600000000_0.jpg");

    // The id and url are trimmed. The blank originName is passed over for the answer's name, which
    // in turn wins over the picked a.png.
    EXPECT_EQ(makeMomentPhoto(json(R"({"id":" 88 ","url":" /f/1 ","originName":" ","name":"b.png"})"), "a.png", t),
              json(R"({"id":"88","kind":"image","tone":"soft","url":"/f/1","name":"b.png"})"));
    // With an empty answer the id is taken from the clock value, the url is empty text and the
    // name is that of the picked file.
    EXPECT_EQ(makeMomentPhoto(json(R"({})"), "a.png", t),
              json(R"({"id":"1767225600123456","kind":"image","tone":"soft","url":"","name":"a.png"})"));
    EXPECT_EQ(momentPhotoUrl(json(R"({"url":"  "})")), "");
    EXPECT_EQ(momentPhotoUrl(json(R"({"url":"https://img.example/p.jpg"})")), "https://img.example/p.jpg");
}

TEST(ChronicleWrittenForm, EveryKeyInOrderWithNulls)
{
    // The mood is left unset here, so the written 平静 comes from the draft's default.
    MomentDraft draft;
    draft.title = QStringLiteral("  ");
    draft.content = QStringLiteral(" 晚风 ");
    draft.weather = QStringLiteral(" ");
    draft.tags = {QStringLiteral("日常")};
    // Comparing the dumped text checks the key order as well as the values. Blank title and
    // weather are written as null, not as empty text or a missing key, while photos stays an empty
    // array.
    EXPECT_EQ(momentWrittenForm(draft).dump(),
              R"({"title":null,"content":"晚风","mood":"平静","weather":null,"location":null,"longitude":null,)"
              R"("latitude":null,"locationSource":null,"tags":["日常"],"photos":[]})");

    draft.title = QStringLiteral(" 晚饭 ");
    draft.weather = QStringLiteral("sunny");
    draft.location = QStringLiteral("杭州");
    draft.longitude = 120.5;
    draft.latitude = 30.25;
    draft.locationSource = QStringLiteral("tianditu");
    // Five tags go in and the first four are written.
    draft.tags = {"a", "b", "c", "d", "e"};
    draft.photos = {json(R"({"id":"1","url":"u"})")};
    EXPECT_EQ(momentWrittenForm(draft).dump(),
              R"({"title":"晚饭","content":"晚风","mood":"平静","weather":"sunny","location":"杭州","longitude":120.5,)"
              R"("latitude":30.25,"locationSource":"tianditu","tags":["a","b","c","d"],"photos":[{"id":"1","url":"u"}]})");
}

TEST(ChronicleTags, OptionsAndSummary)
{
    EXPECT_EQ(tagOptions({}), defaultMomentTags());
    // The defaults come first, then the given tags in order, without blanks or repeats. The spaced
    // 日常 matches a default once trimmed, and the second 读书 is a repeat. After c the list is full,
    // so d, e and f are left out.
    const QStringList options =
        tagOptions({" 日常 ", "", "  ", "读书", "读书", "a", "b", "c", "d", "e", "f"});
    EXPECT_EQ(options, (defaultMomentTags() + QStringList{"读书", "a", "b", "c"}));
    EXPECT_EQ(tagSummary({}), "未添加");
    EXPECT_EQ(tagSummary({"日常"}), "日常");
    // The first tag is shown and the rest are counted: three tags leave +2.
    EXPECT_EQ(tagSummary({"日常", "家人", "朋友"}), "日常 +2");
}

TEST(ChronicleCalendar, GridStartsOnTheMondayOnOrBeforeTheFirst)
{
    // The month may be given by any of its days; first is the date expected in the top left cell.
    struct Case
    {
        QDate month;
        QDate first;
    };
    const Case cases[] = {
        {QDate(2026, 6, 15), QDate(2026, 6, 1)},   // the 1st is a Monday
        {QDate(2026, 3, 1), QDate(2026, 2, 23)},   // the 1st is a Sunday: six days before
        {QDate(2027, 2, 10), QDate(2027, 2, 1)},   // common-year February from a Monday
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const QList<QDate> days = calendarGridDays(c.month);
        // Six weeks of seven days whatever the month, so the grid keeps its height and the last
        // cell is 41 days after the first.
        ASSERT_EQ(days.size(), 42);
        EXPECT_EQ(days.first(), c.first);
        EXPECT_EQ(days.first().dayOfWeek(), 1);
        EXPECT_EQ(days.last(), c.first.addDays(41));
    }
    // This month fills exactly four rows, so index 27 is the 28th and the next cell is already in
    // March.
    const QList<QDate> february = calendarGridDays(QDate(2027, 2, 1));
    EXPECT_EQ(february[27], QDate(2027, 2, 28));
    EXPECT_EQ(february[28], QDate(2027, 3, 1));  // two rows of March follow four of February
    // The result is the first of the target month, so starting from the 31st cannot run past a
    // shorter month, and the year rolls over in both directions.
    EXPECT_EQ(shiftMonth(QDate(2026, 1, 20), -1), QDate(2025, 12, 1));
    EXPECT_EQ(shiftMonth(QDate(2026, 12, 31), 1), QDate(2027, 1, 1));
}

TEST(ChronicleCalendar, CountsAndHelperAnswers)
{
    // Counts may be numbers or whole numbers in text. Asking for a key that is not there also
    // gives 0, so the last two checks hold whether a bad count is stored as 0 or left out.
    const auto counts = readCalendarCounts(json(R"({"2026-01-05":3,"2026-01-06":"2","2026-01-07":"x","2026-01-08":1.5})"));
    EXPECT_EQ(counts.value("2026-01-05"), 3);
    EXPECT_EQ(counts.value("2026-01-06"), 2);
    EXPECT_EQ(counts.value("2026-01-07"), 0);
    EXPECT_EQ(counts.value("2026-01-08"), 0);
    EXPECT_TRUE(readCalendarCounts(json("[1,2]")).isEmpty());

    EXPECT_EQ(resolvedAddressOf(json(R"({"success":true,"displayAddress":" 西湖 "})")), "西湖");
    // Success must be the boolean true; the text "true" yields no address.
    EXPECT_EQ(resolvedAddressOf(json(R"({"success":"true","displayAddress":"西湖"})")), "");
    struct Case
    {
        const char *data;
        const char *code;
        const char *text;
    };
    // A successful answer without details becomes cloudy with a general text. A failed one gives
    // an empty code even when it names a category.
    const Case cases[] = {{R"({"success":true,"category":"sunny","displayText":"晴 26°C"})", "sunny", "晴 26°C"},
                          {R"({"success":true})", "cloudy", "天气已获取"},
                          {R"({"success":false,"category":"sunny"})", "", "天气暂不可用"},
                          {R"({})", "", "天气暂不可用"}};
    for (const Case &c : cases) {
        const WeatherReading reading = weatherReadingOf(json(c.data));
        EXPECT_EQ(reading.code, QString::fromUtf8(c.code)) << c.data;
        EXPECT_EQ(reading.text, QString::fromUtf8(c.text)) << c.data;
    }
    // The message of an ApiException is shown to the user as it is, while other exceptions are
    // replaced by a general sentence so that their internal text does not appear.
    EXPECT_EQ(chronicleErrorText(std::make_exception_ptr(kestrin::backend::ApiException("记录不存在"))), "记录不存在");
    EXPECT_EQ(chronicleErrorText(std::make_exception_ptr(std::runtime_error("x"))), "服务暂时不可用，请稍后再试。");
}

}  // namespace chronicle_records_test
