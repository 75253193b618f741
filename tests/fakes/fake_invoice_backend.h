#pragma once
// The invoice service of the company backend on a FakeBackend, over a small data set: two seller
// subjects (the second the default), their shops, issuing accounts, templates and tax catalogs,
// the workbench lists, serial numbers "SN-1", "SN-2", ..., the issue request, invoice applications
// and the bind of an application to a sales order or project, and issued requests read back by serial. Any route's answer can be replaced
// (a failure, a delay, no answer); the configuration of one taxpayer can be delayed. It also answers
// /biz/collaboration/invoice-apply/page: a FakeCollaborationBackend made after it on the same server
// takes that route over (the latest route wins).

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

namespace kestrin::fakes {

class FakeInvoiceBackend
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kSellerA = "91310000MA1K0001";  // not the default subject
    static constexpr const char *kSellerB = "91310000MA1K0002";  // the default subject

    explicit FakeInvoiceBackend(FakeBackend &backend);

    // "data" of GET /invoice/config/subject.
    Json subjects;
    // Per taxpayer: "data" of /invoice/config/shop, /invoice/config/account, the templates and the
    // catalog's "items".
    QMap<QString, Json> shops, accounts, templates, catalogs;
    // Rows of the workbench lists ("data" with "total" = their count unless set); the apply tasks
    // answer the page that pageNumber and pageSize ask for.
    Json applyTasks = Json::array(), sellerAccounts = Json::array(), issuedResults = Json::array();
    Json issuingStats = Json::object();
    // "data" of GET /invoice/applications.
    Json applications = Json::array();
    // What POST /invoice/requests answers (the whole reply); accepted by default.
    Json issueReply;
    // "data" of GET /invoice/requests/<serial>, by serial; an unknown serial answers an empty map.
    QMap<QString, Json> invoiceRequests;
    // Per serial: "data" of GET /invoice/results/<serial> (none: an empty map), of GET
    // /invoice/files/<serial> (none: an empty list), of POST .../sync-files (none: an empty map) and
    // of GET .../mail-delivery (none: mail enabled, nothing sent). POST .../mail-delivery stores and
    // answers {mailEnabled, id 1 (or the next), the address, status 1 "发送中", attempts 0 of 4}.
    QMap<QString, Json> resultDetails, invoiceFiles, syncedResults, mailDeliveries;
    // The next id POST /invoice/applications answers.
    qint64 nextApplicationId = 7;
    // The bind fails this many times before it succeeds.
    int failingBinds = 0;

    // Replaces the answer of one route (path without "/harbor").
    void answer(const QByteArray &method, const QString &path, FakeResponse response);
    void clearAnswer(const QByteArray &method, const QString &path);
    // Delays the shops, accounts and templates of one taxpayer.
    void delayConfiguration(const QString &taxpayerNum, int ms) { m_configDelays[taxpayerNum] = ms; }

    QList<FakeRequest> requestsTo(const QString &path) const { return m_backend.requestsTo(path); }
    // Every request's "METHOD target" without the context path, in order.
    QStringList targets() const;
    int serialNumbersIssued() const { return m_serials; }

private:
    FakeResponse route(const FakeRequest &request);
    FakeResponse configuration(const FakeRequest &request, const QString &path);
    FakeResponse issuedResult(const FakeRequest &request, const QString &path);

    FakeBackend &m_backend;
    QMap<QString, FakeResponse> m_answers;
    QMap<QString, int> m_configDelays;
    int m_serials = 0;
};

}  // namespace kestrin::fakes
