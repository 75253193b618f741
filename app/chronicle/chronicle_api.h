// The chronicle's backend calls. Each takes the client it runs on by pointer and keeps it for the
// whole call; failures leave as ApiException (or any other error of the road).
#pragma once

#include "app/backend/api_client.h"
#include "app/backend/multipart_upload.h"
#include "app/backend/written_reader.h"
#include "app/chronicle/chronicle_records.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

namespace kestrin::chronicle {

inline constexpr int kMomentPageSize = 20;

struct DevicePosition
{
    double latitude = 0;
    double longitude = 0;
    double accuracy = std::numeric_limits<double>::quiet_NaN();  // metres; NaN when unknown
};

struct MomentPage
{
    QList<Json> moments;
    std::optional<qint64> total;
    std::optional<qint64> pageNumber;
};

// GET "/biz/tessel/overview": the "data" map.
QCoro::Task<Json> fetchChronicleOverview(backend::ApiClientPtr client);
// GET "/biz/tessel/moments" with pageNumber, pageSize 20 and the date key while a day is chosen.
QCoro::Task<MomentPage> fetchMomentPage(backend::ApiClientPtr client, qint64 pageNumber, std::optional<QDate> day);
// GET "/biz/tessel/random": the moment, or none for an empty answer.
QCoro::Task<std::optional<Json>> fetchRandomMoment(backend::ApiClientPtr client);
// The key of a moment's change in the space's change ledger: "moment:<id>" for an edit or a delete,
// "moment:new" for a new moment (one at a time).
QString momentChangeKey(const QString &idText);
QString momentChangeKey(std::optional<qint64> id);
// POST (no id) or PUT "/biz/tessel/moments/<id>" with the written form, entered under its key.
QCoro::Task<> saveMomentBody(backend::ApiClientPtr client, std::optional<qint64> id, Json body);
// DELETE "/biz/tessel/moments/<id>", the id percent-encoded as one path segment.
QCoro::Task<> deleteMomentById(backend::ApiClientPtr client, QString idText);
// The whole list of moments (no day filter), as a new moment joins it.
backend::CreatedList momentList();
// Whether any moment of the whole list matches: pages are read one after another until one does
// or the list ends.
QCoro::Task<bool> anyMomentMatches(backend::ApiClientPtr client, std::function<bool(const Json &)> match);
// The path of a moment: the id encoded so that no character of it leaves the segment; none for an
// id that cannot name one moment ("", ".", "..").
std::optional<QString> momentPath(const QString &idText);
// GET "/biz/tessel/calendar" for month ("yyyy-MM"): date key → count.
QCoro::Task<QHash<QString, qint64>> fetchCalendarCounts(backend::ApiClientPtr client, QDate month);
// POST "/biz/tessel/location/resolve": the address, empty unless resolved.
QCoro::Task<QString> resolveMomentAddress(backend::ApiClientPtr client, DevicePosition position);
// POST "/biz/tessel/weather/current", with the position when known, else with an empty object.
QCoro::Task<WeatherReading> fetchCurrentWeather(backend::ApiClientPtr client, std::optional<DevicePosition> position);
// Multipart POST "/file/upload/account": "path" = the photo's object key, the file as "file".
QCoro::Task<Json> uploadMomentPhoto(backend::ApiClientPtr client, QString fileName, QByteArray bytes, qint64 epochMicros);

}  // namespace kestrin::chronicle
