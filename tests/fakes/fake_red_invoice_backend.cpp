/*
 * Serves the red-invoice routes through one handler, which prefers a scripted answer for the route
 * and falls back to a fixed successful one or to the confirmations set by the test. Scripts and
 * the lookup of sent bodies both name a route as "METHOD path" without the context path.
 */
#include "fakes/fake_red_invoice_backend.h"

namespace kestrin::fakes {

namespace {

QString routeOf(const FakeRequest &request)
{
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(int(qstrlen(FakeBackend::kContextPath)));
}

}  // namespace

FakeRedInvoiceBackend::FakeRedInvoiceBackend(FakeBackend &backend) : m_backend(backend)
{
    // Each registration gets a copy of this lambda, and all of them point to this object, which
    // must outlive them.
    const auto handler = [this](const FakeRequest &request) { return answer(request); };
    m_backend.handle("GET", QStringLiteral("/invoice/after-sales/red-confirmations"), handler);
    m_backend.handle("GET", QStringLiteral("/invoice/after-sales/page"), handler);
    m_backend.handle("POST", QStringLiteral("/invoice/after-sales"), handler);
    m_backend.handle("POST", QStringLiteral("/invoice/provider/invoke/*"), handler);
    m_backend.handle("POST", QStringLiteral("/invoice/accounts/*"), handler);
}

FakeResponse FakeRedInvoiceBackend::providerReply(bool success, const QString &message, const Json &data,
                                                  const QString &rawProviderCode)
{
    Json inner = Json::object();
    inner["success"] = success;
    inner["displayMessage"] = message.toStdString();
    // With no code given the key is left out altogether, not sent as an empty string.
    if (!rawProviderCode.isEmpty())
        inner["rawProviderCode"] = rawProviderCode.toStdString();
    inner["data"] = data;
    return FakeResponse::envelope(inner);
}

QList<FakeRedInvoiceBackend::Json> FakeRedInvoiceBackend::bodiesOf(const QString &route) const
{
    QList<Json> bodies;
    // Taken from the server's log, so requests answered with a scripted failure count too.
    for (const FakeRequest &request : m_backend.requests())
        if (routeOf(request) == route)
            bodies.append(request.json());
    return bodies;
}

FakeResponse FakeRedInvoiceBackend::answer(const FakeRequest &request)
{
    const QString route = routeOf(request);
    // An answer is used up while others follow it; the last stays and repeats.
    if (auto found = m_scripts.find(route); found != m_scripts.end() && !found->isEmpty())
        return found->size() > 1 ? found->takeFirst() : found->first();
    if (route == QLatin1String("GET /invoice/after-sales/red-confirmations"))
        return FakeResponse::envelope(redConfirmations);
    if (route == QLatin1String("GET /invoice/after-sales/page"))
        return FakeResponse::json(Json{{"code", 0}, {"msg", "ok"}, {"data", Json::array()}, {"total", 0}});
    if (route == QLatin1String("POST /invoice/after-sales"))
        return FakeResponse::envelope(true);
    // Reached by the provider and account wildcards, so an unscripted call there succeeds with
    // empty data.
    return providerReply(true, QStringLiteral("操作成功"));
}

}  // namespace kestrin::fakes
