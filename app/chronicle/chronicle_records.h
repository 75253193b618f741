// The chronicle's records stay JSON maps as the backend sends them; these are the tolerant readers,
// the labels the cards show, the fixed vocabularies, the photo storage key and the written form
// of a moment. Pure: no I/O, no widgets; reading never fails.
#pragma once

#include "app/backend/json_readers.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace kestrin::chronicle {

using backend::Json;

// An integer value as it is; any other value's text read as an integer literal; none when it does
// not read (3.0 and "abc" give none).
std::optional<qint64> readIntLoose(const Json &value);
// A number as a real number; any other value's text read as a decimal literal; none otherwise.
std::optional<double> readDoubleLoose(const Json &value);
// A list's item texts whose trimmed text is not empty (kept untrimmed); anything else: empty.
QStringList readStringList(const Json &value);
// A list of maps (items that are no maps read as empty maps).
QList<Json> readMapList(const Json &value);
// The map, or none when the value is no map or an empty one.
std::optional<Json> mapOrNull(const Json &value);
// A counter as decimal digits: the value read as an integer, 0 when it does not read (12.5 too).
QString countText(const Json &value);

inline constexpr const char *kDefaultMood = "平静";
const QStringList &chronicleMoods();
const QStringList &defaultMomentTags();
// The icon name of a mood: 开心/满足 a smile, 想念 a heart, 疲惫 a moon, 难过 a sad face,
// 迷茫 a blur mark, anything else a spa leaf.
QString moodIconOf(const QString &mood);
// "晴", "多云", "雨", "有风" for the four codes (trimmed, any case); other text as it is (trimmed);
// blank "未记录天气".
QString weatherLabel(const QString &code);
QString weatherIconOf(const QString &code);

// "2026-03-07": year padded to four digits, month and day to two.
QString formatDateKey(QDate date);
QString momentDateLabel(const Json &moment);
QString momentTimeLabel(const Json &moment);
QString momentTitleLabel(const Json &moment);
// The mood of a moment, "平静" when missing or blank.
QString momentMood(const Json &moment);
// The moment's id in its text form; empty when it has none.
QString momentIdText(const Json &moment);
// The photo's "url" through resolveResourceUrl; blank stays blank.
QString momentPhotoUrl(const Json &photo);

// "tessel/moment/<t>_<t mod 10^6 in base 36>.<extension>" for a file picked at t microseconds.
QString momentPhotoObjectKey(const QString &fileName, qint64 epochMicros);
// The photo map kept after an upload, from the answer's "data".
Json makeMomentPhoto(const Json &uploadData, const QString &fileName, qint64 epochMicros);

// What a create or update sends: every key, absent values as JSON null.
struct MomentDraft
{
    QString title;
    QString content;
    QString mood = QString::fromUtf8(kDefaultMood);
    std::optional<QString> weather;
    std::optional<QString> location;
    std::optional<double> longitude;
    std::optional<double> latitude;
    std::optional<QString> locationSource;
    QStringList tags;
    QList<Json> photos;
};
Json momentWrittenForm(const MomentDraft &draft);

// The tag choices: the default tags then the suggested ones, trimmed, without blanks or repeats,
// at most 12.
inline constexpr int kMaxTagOptions = 12;
inline constexpr int kMaxMomentTags = 4;
inline constexpr int kMaxMomentPhotos = 4;
inline constexpr int kMaxCustomTagLength = 8;
inline constexpr int kMaxTitleLength = 24;
inline constexpr int kMaxContentLength = 5000;
QStringList tagOptions(const QStringList &suggested);
// "未添加", the one tag, or "日常 +2".
QString tagSummary(const QStringList &tags);

// The 42 days of a month's grid, from the Monday on or before its first day.
QList<QDate> calendarGridDays(QDate month);
// The first day of the month step months away from month's.
QDate shiftMonth(QDate month, int step);
// Date key → count, each value read as an integer (0 when it does not read).
QHash<QString, qint64> readCalendarCounts(const Json &data);

// The address of a resolve answer: "displayAddress" only when "success" is true.
QString resolvedAddressOf(const Json &data);
struct WeatherReading
{
    QString code;
    QString text;
};
inline constexpr const char *kWeatherUnavailable = "天气暂不可用";
// Code and text of a weather answer ("cloudy" / "天气已获取" when blank) when "success" is true,
// else no code and "天气暂不可用".
WeatherReading weatherReadingOf(const Json &data);

// The text a chronicle failure shows: the backend's message, else the generic one.
QString chronicleErrorText(std::exception_ptr error);

}  // namespace kestrin::chronicle
