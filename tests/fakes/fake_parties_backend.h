#pragma once
// The party, contract and receivable-plan resources of the company backend, kept in memory: pages
// that filter by keyword, status and role and page by current/size, the records by id, creates and
// edits that store what was sent, plan deletes, contract submissions, and the user tree. Every
// route can be delayed or made to fail.

#include "fakes/fake_http_server.h"

#include <QHash>
#include <QSet>

namespace kestrin::fakes {

class FakePartiesBackend : public FakeBackend
{
    Q_OBJECT

public:
    explicit FakePartiesBackend(QObject *parent = nullptr);

    using Json = nlohmann::ordered_json;

    QList<Json> parties;
    QList<Json> contracts;
    QList<Json> plans;        // receivable plans; the page filters by sourceType/sourceId or partyId
    QList<Json> salesOrders;  // filtered by partyId or contractId
    QList<Json> projects;
    QList<Json> approvals;    // collaboration approval records (all returned)
    QList<Json> receipts;
    QList<Json> invoices;
    Json userTree = Json::array();

    // Paths (without the context path) that answer 500 {"msg": "<path> 失败"}.
    QSet<QString> failingPaths;
    // Writes (POST, PUT) whose answer is cut halfway: to lostWrites nothing is stored; to cutWrites
    // the write is made first.
    QSet<QString> lostWrites;
    QSet<QString> cutWrites;
    // Milliseconds before a path answers.
    QHash<QString, int> delays;
    // Plan writes whose request number (1-based, deletes and writes counted together) fails.
    QSet<int> failingPlanRequests;

    qint64 nextId = 1000;

    static Json page(const QList<Json> &records, qint64 total);
    // The answer of a write to path as lostWrites and cutWrites say; answer gives the whole one.
    FakeResponse writeAnswer(const QString &path, const FakeRequest &request, const std::function<FakeResponse()> &answer) const;

private:
    FakeResponse answer(const QString &path, const FakeRequest &request);
    FakeResponse pageOf(const QList<Json> &records, const FakeRequest &request, const QStringList &matchKeys) const;
    int m_planRequests = 0;
};

}  // namespace kestrin::fakes
