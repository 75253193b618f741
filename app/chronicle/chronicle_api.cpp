#include "app/chronicle/chronicle_api.h"
#include "app/backend/change_ledger.h"
#include "app/backend/path_segment.h"

#include "app/ui/format/date_format.h"

#include <QUrl>

#include <cmath>

namespace kestrin::chronicle {

using backend::jsonAt;

namespace {

Json dataOf(const Json &answer)
{
    return backend::asStringKeyedMap(jsonAt(answer, "data"));
}

}  // namespace

QCoro::Task<Json> fetchChronicleOverview(backend::ApiClientPtr client)
{
    const Json answer = co_await backend::getJson(*client, QStringLiteral("/biz/tessel/overview"));
    co_return dataOf(answer);
}

QCoro::Task<MomentPage> fetchMomentPage(backend::ApiClientPtr client, qint64 pageNumber, std::optional<QDate> day)
{
    backend::QueryMap query{{QStringLiteral("pageNumber"), QString::number(pageNumber)},
                            {QStringLiteral("pageSize"), QString::number(kMomentPageSize)}};
    if (day)
        query.emplace_back(QStringLiteral("date"), formatDateKey(*day));
    const Json answer = co_await backend::getJson(*client, QStringLiteral("/biz/tessel/moments"), std::move(query));
    const Json data = dataOf(answer);
    co_return MomentPage{readMapList(jsonAt(data, "data")), readIntLoose(jsonAt(data, "total")),
                         readIntLoose(jsonAt(data, "pageNumber"))};
}

QCoro::Task<std::optional<Json>> fetchRandomMoment(backend::ApiClientPtr client)
{
    const Json answer = co_await backend::getJson(*client, QStringLiteral("/biz/tessel/random"));
    co_return mapOrNull(jsonAt(answer, "data"));
}

QString momentChangeKey(const QString &idText)
{
    return backend::changeKey(u"moment", idText);
}

QString momentChangeKey(std::optional<qint64> id)
{
    return momentChangeKey(id ? QString::number(*id) : QStringLiteral("new"));
}

QCoro::Task<> saveMomentBody(backend::ApiClientPtr client, std::optional<qint64> id, Json body)
{
    // The page tells a late outcome itself (tellAfterClose), so the change names no owner.
    backend::ChangeRequest change{{momentChangeKey(id)}, id ? QStringLiteral("修改记录") : QStringLiteral("刻入编年史"), nullptr};
    if (id)
        co_await backend::putChange(*client, std::move(change), QStringLiteral("/biz/tessel/moments/") + QString::number(*id),
                                    std::move(body));
    else {
        change.listedIn = momentList();
        co_await backend::postChange(*client, std::move(change), QStringLiteral("/biz/tessel/moments"), {}, std::move(body));
    }
}

backend::CreatedList momentList()
{
    backend::CreatedList list;
    list.path = QStringLiteral("/biz/tessel/moments");
    list.pageName = QStringLiteral("pageNumber");
    list.sizeName = QStringLiteral("pageSize");
    list.firstPage = 0;
    list.pageSize = int(kMomentPageSize);
    list.rowsOf = [](const Json &reply) { return readMapList(jsonAt(dataOf(reply), "data")); };
    list.idOf = [](const Json &moment) { return momentIdText(moment); };
    return list;
}

QCoro::Task<bool> anyMomentMatches(backend::ApiClientPtr client, std::function<bool(const Json &)> match)
{
    // Nothing is passed over: any listed moment that matches counts.
    const backend::CreateReadOutcome found =
        co_await backend::readWhetherCreated(client, momentList(), backend::rowShowsNow(std::move(match)), QSet<QString>());
    if (found.failure)
        std::rethrow_exception(found.failure);
    co_return found.finding == backend::CreateFinding::written;
}

std::optional<QString> momentPath(const QString &idText)
{
    // "/", "?", "#" and "%" are encoded; a segment of "." or ".." cannot be sent at all, since
    // addresses are normalised (an encoded dot is a dot) and it would name the collection or above.
    if (idText.isEmpty() || idText == QLatin1String(".") || idText == QLatin1String(".."))
        return std::nullopt;
    return QStringLiteral("/biz/tessel/moments/") + backend::pathSegment(idText);
}

QCoro::Task<> deleteMomentById(backend::ApiClientPtr client, QString idText)
{
    const std::optional<QString> path = momentPath(idText);
    if (!path)
        throw backend::ApiException(QStringLiteral("记录编号无效"));
    co_await backend::deleteChange(*client, {{momentChangeKey(idText)}, QStringLiteral("删除记录"), nullptr}, *path);
}

QCoro::Task<QHash<QString, qint64>> fetchCalendarCounts(backend::ApiClientPtr client, QDate month)
{
    const Json answer = co_await backend::getJson(*client, QStringLiteral("/biz/tessel/calendar"),
                                                  {{QStringLiteral("month"), ui::formatFilingPeriod(month)}});
    co_return readCalendarCounts(jsonAt(answer, "data"));
}

QCoro::Task<QString> resolveMomentAddress(backend::ApiClientPtr client, DevicePosition position)
{
    Json body{{"longitude", position.longitude}, {"latitude", position.latitude}};
    if (std::isfinite(position.accuracy))
        body["accuracy"] = std::llround(position.accuracy);
    const Json answer =
        co_await backend::postRead(*client, QStringLiteral("/biz/tessel/location/resolve"), {}, std::move(body));
    co_return resolvedAddressOf(dataOf(answer));
}

QCoro::Task<WeatherReading> fetchCurrentWeather(backend::ApiClientPtr client, std::optional<DevicePosition> position)
{
    Json body = Json::object();
    if (position)
        body = Json{{"longitude", position->longitude}, {"latitude", position->latitude}};
    const Json answer =
        co_await backend::postRead(*client, QStringLiteral("/biz/tessel/weather/current"), {}, std::move(body));
    co_return weatherReadingOf(dataOf(answer));
}

QCoro::Task<Json> uploadMomentPhoto(backend::ApiClientPtr client, QString fileName, QByteArray bytes, qint64 epochMicros)
{
    backend::UploadFilePart part;
    part.fileName = fileName;
    part.bytes = std::move(bytes);
    const Json answer = co_await backend::uploadMultipart(
        *client, QStringLiteral("/file/upload/account"),
        {{QStringLiteral("path"), momentPhotoObjectKey(fileName, epochMicros)}}, {std::move(part)});
    co_return dataOf(answer);
}

}  // namespace kestrin::chronicle
