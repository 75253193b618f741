/*
 * Serves canned inventory data over a FakeBackend. The constructor registers the routes; their
 * handlers read m_data when a request comes, so changes a test makes between requests show up in
 * the next answer. Fixed lists come straight from it, while the four record collections share
 * collectionRequest(), which can also change their rows.
 */
#include "fakes/fake_inventory_backend.h"

namespace kestrin::fakes {

namespace {

using Json = nlohmann::ordered_json;

// The path below the context path, e.g. "/financial/inventory/sales/7".
QString innerPath(const FakeRequest &request)
{
    return request.path.mid(int(QString::fromLatin1(FakeBackend::kContextPath).size()));
}

// The rows are sent whole as a single page; the total is separate so that it can claim more rows
// than are sent.
Json pageOfRows(const Json &rows, qint64 total)
{
    return Json{{"records", rows}, {"total", total}};
}

}  // namespace

// The handlers capture this object by pointer, so it must stay alive and in place for as long as
// the backend may receive requests for these routes.
FakeInventoryBackend::FakeInventoryBackend(FakeBackend &backend) : m_backend(backend)
{
    const QString root = QString::fromLatin1(kRoot);
    m_backend.handle("GET", root + "/dashboard/summary", [this](const FakeRequest &) {
        return FakeResponse::envelope(m_data.summary);
    });
    m_backend.handle("GET", root + "/dashboard/todo/page", [this](const FakeRequest &) {
        return FakeResponse::envelope(pageOfRows(m_data.todo, qint64(m_data.todo.size())));
    });
    m_backend.handle("GET", root + "/partners/array", [this](const FakeRequest &request) {
        // Any type other than "1", or none at all, gets the suppliers.
        return FakeResponse::envelope(request.query.queryItemValue("type") == "1" ? m_data.customers : m_data.suppliers);
    });
    m_backend.handle("GET", root + "/warehouses/list", [this](const FakeRequest &) { return FakeResponse::envelope(m_data.warehouses); });
    m_backend.handle("GET", root + "/categories/list", [this](const FakeRequest &) { return FakeResponse::envelope(m_data.categories); });
    m_backend.handle("GET", root + "/products/array", [this](const FakeRequest &) { return FakeResponse::envelope(m_data.products); });
    for (const char *path : {"/stocks/summary", "/stocks/balance/summary"})
        m_backend.handle("GET", root + path, [this](const FakeRequest &) { return FakeResponse::envelope(m_data.stockSummary); });
    for (const char *path : {"/stocks/page", "/stocks/balance/page"})
        m_backend.handle("GET", root + path, [this](const FakeRequest &) {
            return FakeResponse::envelope(pageOfRows(m_data.stockRows, qint64(m_data.stockRows.size())));
        });
    for (const char *path : {"/stocks/by-product", "/stocks/by-warehouse"})
        m_backend.handle("GET", root + path, [this](const FakeRequest &) { return FakeResponse::envelope(m_data.breakdown); });
    m_backend.handle("GET", root + "/reports/*", [this](const FakeRequest &request) {
        // Section 0 is the empty text before the leading slash, so in
        // "/financial/inventory/reports/stock/page" section 4 is "stock". A kind with no data
        // yields an empty page.
        const QString kind = innerPath(request).section('/', 4, 4);
        const Json rows = m_data.reports.value(kind, Json::array());
        return FakeResponse::envelope(pageOfRows(rows, qint64(rows.size())));
    });
    for (const char *collection : {"purchases", "sales", "purchase-returns", "sale-returns"}) {
        const QString name = QString::fromLatin1(collection);
        // Two routes are needed because the wildcard one requires a slash after the name. The name
        // is captured by value since the handlers outlive the loop.
        m_backend.handle("*", root + "/" + name, [this, name](const FakeRequest &request) { return collectionRequest(name, request); });
        m_backend.handle("*", root + "/" + name + "/*", [this, name](const FakeRequest &request) { return collectionRequest(name, request); });
    }
    m_backend.handle("GET", "/biz/sales-order/*", [this](const FakeRequest &request) {
        // "/biz/sales-order/7" has the id in section 3. An unknown id gets an empty object.
        const qint64 id = innerPath(request).section('/', 3, 3).toLongLong();
        return FakeResponse::envelope(m_data.salesOrders.value(id, Json::object()));
    });
    m_backend.handle("POST", "/biz/sales-order/*", [](const FakeRequest &) { return FakeResponse::envelope(nullptr); });
}

// The path must match exactly, so a POST to an action below a record, such as "/7/audit", is not
// counted as a save.
QList<FakeRequest> FakeInventoryBackend::savesTo(const QString &collection) const
{
    QList<FakeRequest> saves;
    for (const FakeRequest &request : m_backend.requestsTo(QString::fromLatin1(kRoot) + "/" + collection))
        if (request.method == "POST" || request.method == "PUT")
            saves.append(request);
    return saves;
}

// Decides by what follows the collection name: nothing, a fixed word, an id, or an id with an
// action. Only the bare collection looks at the HTTP method.
FakeResponse FakeInventoryBackend::collectionRequest(const QString &collection, const FakeRequest &request)
{
    // The extra 1 is the slash between root and name, so for "sales" a path ending in
    // "/sales/7/audit" leaves "/7/audit".
    const QString rest = innerPath(request).mid(int(QString::fromLatin1(kRoot).size() + collection.size() + 1));
    Json &rows = m_data.records[collection];
    // Turns a missing collection into an empty array, so the size and the loop below work on it.
    if (!rows.is_array())
        rows = Json::array();
    if (rest.isEmpty() || rest == "/") {
        // A POST gets a fresh id, 101 when nextId was 100, but adds no row: later pages look the
        // same unless the test changes the records.
        if (request.method == "POST")
            return FakeResponse::envelope(++m_data.nextId);
        return FakeResponse::envelope(true);
    }
    const QString tail = rest.mid(1);
    // A total set by the test overrides the row count, so a client can be told of further pages.
    if (tail == "page")
        return FakeResponse::envelope(pageOfRows(rows, m_data.totals.value(collection, qint64(rows.size()))));
    if (tail == "available-qty")
        return FakeResponse::envelope(m_data.availableQuantities);
    // "7/audit" splits into id 7 and action "audit"; "7" alone has no action and asks for the
    // details.
    const qint64 id = tail.section('/', 0, 0).toLongLong();
    const QString action = tail.section('/', 1, 1);
    if (action.isEmpty())
        return FakeResponse::envelope(m_data.details.value(collection).value(id, Json::object()));
    // Edits the stored rows in place, so the next page request shows the new status or lacks the
    // deleted row.
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        // A row without an id compares as null and never matches.
        if ((*it).value("id", Json()) != Json(id))
            continue;
        if (action == "audit")
            (*it)["status"] = 2;
        else if (action == "delete")
            rows.erase(it);
        // Stops at the first match, and must do so after a deletion, because erase() invalidates
        // the iterator.
        break;
    }
    // The reply is the same whether or not a row matched or the action was known.
    return FakeResponse::envelope(nullptr);
}

} // namespace kestrin::fakes
