#pragma once
// The backend's six collaboration page endpoints over a small in-memory data set: each answers
// pages of its records (pageNumber from 0, pageSize) narrowed by the query's filter keys, with the
// number of matching records as `total`. Requests can be delayed per endpoint.

#include "fakes/fake_http_server.h"

#include <QHash>
#include <QStringList>

namespace kestrin::fakes {

class FakeCollaborationBackend
{
public:
    using Json = nlohmann::ordered_json;

    static const QStringList &endpoints();  // receivable, acceptance, invoice, outbound, receipt, approval
    static QString receivablePath() { return endpoints()[0]; }
    static QString acceptancePath() { return endpoints()[1]; }
    static QString invoicePath() { return endpoints()[2]; }
    static QString outboundPath() { return endpoints()[3]; }
    static QString receiptPath() { return endpoints()[4]; }
    static QString approvalPath() { return endpoints()[5]; }

    // Installs the six routes on the server.
    explicit FakeCollaborationBackend(FakeBackend &server);

    // Every query key other than the paging keys and the kinds' fixed keys (direction,
    // coreBusinessOnly) must equal the record's value of that key (compared as text); a record
    // without the key does not match.
    void setRecords(const QString &endpoint, QList<Json> records);
    void addRecord(const QString &endpoint, Json record) { m_records[endpoint].append(std::move(record)); }
    // Wait before answering requests to the endpoint.
    void setDelayMs(const QString &endpoint, int delayMs) { m_delays[endpoint] = delayMs; }
    void setDelayMsForAll(int delayMs);

    // The reply the endpoint would give to the query.
    Json page(const QString &endpoint, const QUrlQuery &query) const;

private:
    FakeBackend &m_server;
    QHash<QString, QList<Json>> m_records;
    QHash<QString, int> m_delays;
};

} // namespace kestrin::fakes
