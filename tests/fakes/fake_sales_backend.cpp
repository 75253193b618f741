#include "fakes/fake_sales_backend.h"

#include <QRegularExpression>

namespace kestrin::fakes {

FakeSalesBackend::FakeSalesBackend(QObject *parent) : FakeBackend(parent)
{
    handle("*", QStringLiteral("/*"), [this](const FakeRequest &request) {
        const QString prefix = QString::fromLatin1(kContextPath);
        const QString path = request.path.startsWith(prefix) ? request.path.mid(prefix.size()) : request.path;
        FakeResponse response = failingPaths.contains(path)
                                    ? FakeResponse::json(Json{{"code", 500}, {"msg", (path + QStringLiteral(" 失败")).toStdString()}})
                                    : answer(path, request);
        response.delayMs = delays.value(path, 0);
        return response;
    });
}

FakeResponse FakeSalesBackend::answer(const QString &path, const FakeRequest &request)
{
    static const QRegularExpression recordPath(QStringLiteral("^/biz/(project|sales-order)/(\\d+)$"));
    static const QRegularExpression logPath(QStringLiteral("^/biz/project/milestone/(\\d+)/progress-log$"));
    const Json ok{{"code", 0}, {"msg", "ok"}, {"data", nullptr}};
    if (request.method == "GET" && pages.contains(path)) {
        const QList<Json> &records = pages[path];
        const int current = std::max(1, request.query.queryItemValue(QStringLiteral("current")).toInt());
        const int size = std::max(1, request.query.queryItemValue(QStringLiteral("size")).toInt());
        Json data = Json::array();
        for (qsizetype i = qsizetype(current - 1) * size; i < records.size() && i < qsizetype(current) * size; ++i)
            data.push_back(records[i]);
        Json reply{{"code", 0}, {"msg", "ok"}};
        if (!pagesWithoutTotal.contains(path))
            reply["total"] = records.size();
        reply["data"] = data;
        return FakeResponse::json(reply);
    }
    if (request.method == "GET") {
        if (const auto match = recordPath.match(path); match.hasMatch()) {
            const auto &records = match.captured(1) == QLatin1String("project") ? projects : salesOrders;
            const qint64 id = match.captured(2).toLongLong();
            if (!records.contains(id))
                return FakeResponse::json(Json{{"code", 404}, {"msg", "记录不存在"}});
            return FakeResponse::envelope(records[id]);
        }
        if (const auto match = logPath.match(path); match.hasMatch()) {
            Json data = Json::array();
            for (const Json &entry : milestoneLogs.value(match.captured(1).toLongLong()))
                data.push_back(entry);
            return FakeResponse::envelope(data);
        }
        if (path.endsWith(QLatin1String("/page")))
            return FakeResponse::json(Json{{"code", 0}, {"msg", "ok"}, {"total", 0}, {"data", Json::array()}});
    }
    if (request.method == "POST" && path.endsWith(QLatin1String("/submit-approval")))
        return FakeResponse::json(ok);
    if (request.method == "PUT" && path == QLatin1String("/biz/sales-order"))
        return FakeResponse::json(ok);
    if (request.method == "POST")
        if (const auto match = logPath.match(path); match.hasMatch()) {
            milestoneLogs[match.captured(1).toLongLong()].append(request.json());
            return FakeResponse::json(ok);
        }
    return FakeResponse::json(Json{{"code", 404}, {"msg", "not found"}}, 404);
}

}  // namespace kestrin::fakes
