#include "fakes/fake_sales_forms_backend.h"

namespace kestrin::fakes {

FakeSalesFormsBackend::FakeSalesFormsBackend(QObject *parent) : FakePartiesBackend(parent)
{
    const auto guarded = [this](const QString &path, FakeHandler answerFor) {
        return [this, path, answerFor](const FakeRequest &request) {
            FakeResponse response = failingPaths.contains(path)
                                        ? FakeResponse::json(Json{{"code", 500}, {"msg", (path + QStringLiteral(" 失败")).toStdString()}})
                                        : writeAnswer(path, request, [&] { return answerFor(request); });
            response.delayMs = delays.value(path, 0);
            return response;
        };
    };
    handle("GET", QStringLiteral("/personnel/address-book/page"),
           guarded(QStringLiteral("/personnel/address-book/page"),
                   [this](const FakeRequest &) { return FakeResponse::json(page(employees, employees.size())); }));
    for (const QString &kind : {QStringLiteral("project"), QStringLiteral("sales-order")}) {
        const QString path = QStringLiteral("/biz/") + kind;
        handle("*", path + QStringLiteral("*"), guarded(path, [this, kind](const FakeRequest &request) {
                   return document(kind, request);
               }));
    }
}

FakeResponse FakeSalesFormsBackend::document(const QString &kind, const FakeRequest &request)
{
    QList<Json> &store = kind == QLatin1String("project") ? projects : salesOrders;
    const QString base = QString::fromLatin1(kContextPath) + QStringLiteral("/biz/") + kind;
    const QString rest = request.path.mid(base.size());
    if (request.method == "GET" && rest.startsWith(QLatin1Char('/'))) {
        if (rest == QLatin1String("/page"))
            return FakeResponse::json(page(store, store.size()));
        for (const Json &record : store)
            if (record.value("id", Json()) == Json(rest.mid(1).toLongLong()))
                return FakeResponse::envelope(record);
        return FakeResponse::json(Json{{"code", 404}, {"msg", "记录不存在"}});
    }
    if (!rest.isEmpty() || (request.method != "POST" && request.method != "PUT"))
        return FakeResponse::json(Json{{"code", 404}, {"msg", "未知接口"}}, 404);
    Json body = request.json();
    documentBodies.append(body);
    if (request.method == "POST")
        body["id"] = ++nextId;
    store.removeIf([&](const Json &record) { return record.value("id", Json()) == body["id"]; });
    store.append(body);
    return FakeResponse::envelope(answerWithoutId ? Json() : body["id"]);
}

}  // namespace kestrin::fakes
