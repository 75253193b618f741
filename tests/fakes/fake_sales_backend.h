#pragma once
// The project and sales-order resources of the company backend, kept in memory: ledger and related
// pages paged by current/size, the records by id, submissions, the order's full update, and the
// milestone progress logs. Every path can be delayed or made to fail.

#include "fakes/fake_http_server.h"

#include <QHash>
#include <QSet>

namespace kestrin::fakes {

class FakeSalesBackend : public FakeBackend
{
    Q_OBJECT

public:
    explicit FakeSalesBackend(QObject *parent = nullptr);

    using Json = nlohmann::ordered_json;

    QHash<qint64, Json> projects;     // GET /biz/project/{id}
    QHash<qint64, Json> salesOrders;  // GET /biz/sales-order/{id}
    // Records of every page path ("/biz/project/page", "/biz/collaboration/approval/page", ...).
    QHash<QString, QList<Json>> pages;
    // Paths whose replies leave out `total`.
    QSet<QString> pagesWithoutTotal;
    QHash<qint64, QList<Json>> milestoneLogs;
    // Paths (without the context path) that answer {"code": 500, "msg": "<path> 失败"}.
    QSet<QString> failingPaths;
    // Milliseconds before a path answers.
    QHash<QString, int> delays;

private:
    FakeResponse answer(const QString &path, const FakeRequest &request);
};

}  // namespace kestrin::fakes
