#pragma once
// The received-invoice routes of the invoice service (/invoice/received/...) on a FakeBackend,
// made after a FakeInvoiceBackend on the same server (the latest route wins). The list serves
// pages of `invoices` (pageNumber from 0, pageSize) with their count as total; every other route
// answers a settable reply, and any route can be given a sequence of answers (the last repeats).

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

namespace kestrin::fakes {

class FakeReceivedInvoiceBackend
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakeReceivedInvoiceBackend(FakeBackend &backend);

    // Rows of GET /invoice/received/page; "total" is their count unless set.
    Json invoices = Json::array();
    std::optional<qint64> invoiceTotal;
    // "data" of GET /invoice/received/summary.
    Json summary = Json::object();
    // Rows of GET /invoice/received/sync-log/page; "total" their count unless set.
    Json syncLogs = Json::array();
    std::optional<qint64> syncLogTotal;
    // "data" of GET /invoice/received/<id>/file per invoice id (an empty map for others).
    QMap<QString, Json> files;

    // The answers of one route (path without "/harbor"), in order; the last one repeats.
    void answer(const QByteArray &method, const QString &path, QList<FakeResponse> responses);
    void answer(const QByteArray &method, const QString &path, FakeResponse response) { answer(method, path, QList{response}); }
    // A provider result envelope {"code":0,"msg":"ok","data":{"success":…,"displayMessage":…,"data":data}}.
    static FakeResponse providerReply(bool success, const QString &message, const Json &data = Json::object());
    // A sync result envelope {"code":0,"msg":"ok","data":{"syncLogId":…,"status":…,"message":…}}.
    static FakeResponse syncReply(const QString &status, const QString &syncLogId = {}, const QString &message = {},
                                  int inserted = 0, int updated = 0);

    QList<FakeRequest> requestsTo(const QString &path) const { return m_backend.requestsTo(path); }
    // Every received-invoice request's "METHOD target" without the context path, in order.
    QStringList targets() const;

private:
    FakeResponse route(const FakeRequest &request);

    FakeBackend &m_backend;
    QMap<QString, QList<FakeResponse>> m_answers;
};

}  // namespace kestrin::fakes
