#pragma once
// The inventory endpoints of the company backend over a small data set, on top of FakeBackend:
// dashboard, bill and return pages with their details, delete and audit (which change the data
// set), saves (kept, answered with a new id), partners, warehouses, categories, products, stocks,
// reports, sales orders and their write-back, returnable quantities. Tests change the data set
// before the requests, override single routes on the backend, and read the request log.

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

namespace kestrin::fakes {

struct InventoryDataSet
{
    using Json = nlohmann::ordered_json;

    Json summary = Json::object();
    Json todo = Json::array();
    // Records of each collection ("purchases", "sales", "purchase-returns", "sale-returns"); a
    // record's "id" keys its detail.
    QMap<QString, Json> records;
    QMap<QString, qint64> totals;  // a total to report instead of the row count
    QMap<QString, QMap<qint64, Json>> details;  // "data" of <collection>/<id>
    Json customers = Json::array();  // partners type 1
    Json suppliers = Json::array();  // partners type 2
    Json warehouses = Json::array();
    Json categories = Json::array();
    Json products = Json::array();
    Json stockSummary = Json::object();
    Json stockRows = Json::array();
    Json breakdown = Json::array();
    QMap<QString, Json> reports;  // rows by report path segment ("purchase-stat", ...)
    QMap<qint64, Json> salesOrders;
    Json availableQuantities = Json::array();
    qint64 nextId = 500;
};

class FakeInventoryBackend
{
public:
    explicit FakeInventoryBackend(FakeBackend &backend);

    InventoryDataSet &data() { return m_data; }
    FakeBackend &backend() { return m_backend; }
    QList<FakeRequest> requestsTo(const QString &path) const { return m_backend.requestsTo(path); }
    // The saves (POST and PUT) to a collection, in order.
    QList<FakeRequest> savesTo(const QString &collection) const;

    static constexpr const char *kRoot = "/financial/inventory";

private:
    FakeResponse collectionRequest(const QString &collection, const FakeRequest &request);

    FakeBackend &m_backend;
    InventoryDataSet m_data;
};

} // namespace kestrin::fakes
