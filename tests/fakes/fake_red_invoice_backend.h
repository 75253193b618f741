#pragma once
// The invoice service's red-invoice and tax-bureau login routes over FakeInvoiceBackend: the
// confirmation list, the after-sale list and request, the platform's numbered operations and the
// seven account login calls. Each route answers from a script: replies are taken in order and
// the last one repeats; a route without a script gives a successful provider answer.

#include "fakes/fake_http_server.h"

#include <QMap>

namespace kestrin::fakes {

class FakeRedInvoiceBackend
{
public:
    using Json = nlohmann::ordered_json;

    // Installs the routes; create it after FakeInvoiceBackend so its routes win.
    explicit FakeRedInvoiceBackend(FakeBackend &backend);

    // {"code":0,"msg":"ok","data":{"success":…,"displayMessage":…,"rawProviderCode":…,"data":…}}.
    static FakeResponse providerReply(bool success, const QString &message, const Json &data = Json::object(),
                                      const QString &rawProviderCode = QString());

    Json redConfirmations = Json::array();

    // The replies of one route (method and path without "/harbor", e.g. "POST /invoice/accounts/auth-status"
    // or "POST /invoice/provider/invoke/2.36").
    void script(const QString &route, QList<FakeResponse> replies) { m_scripts[route] = std::move(replies); }
    // The bodies received on a route, in order.
    QList<Json> bodiesOf(const QString &route) const;
    int countOf(const QString &route) const { return int(bodiesOf(route).size()); }

private:
    FakeResponse answer(const FakeRequest &request);

    FakeBackend &m_backend;
    QMap<QString, QList<FakeResponse>> m_scripts;
};

}  // namespace kestrin::fakes
