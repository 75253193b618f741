#pragma once
// The tax-service platform Fiscora as the client sees it, on a FakeHttpServer: routes under
// /api/fiscora/, an entry call that checks the OA token and issues session tokens, session calls
// that check them, and expiry of every issued token answered by 401 or by a 500 "会话已过期".

#include "fakes/fake_http_server.h"

#include <QSet>

namespace kestrin::fakes {

class FakeFiscoraServer
{
public:
    // On an ephemeral port unless one is given (a whole program that reads the platform's address
    // from its build takes that address's port); the entry call accepts oaToken only.
    explicit FakeFiscoraServer(quint16 port = 0, QByteArray oaToken = kOaToken);

    static constexpr const char *kOaToken = "oa-token";
    // The token the entry call accepts from now on (a renewed session).
    void setOaToken(QByteArray oaToken) { m_oaToken = std::move(oaToken); }
    bool isListening() const { return m_http.port() != 0; }

    // "http://127.0.0.1:<port>/api"
    QString baseUrl() const;
    FakeHttpServer &http() { return m_http; }

    // The data of every entry reply, with "sessionToken" replaced by a fresh token.
    void setEntryData(nlohmann::ordered_json data) { m_entryData = std::move(data); }
    // Answers of the entry call instead of a session (the OA token is still checked first).
    void setEntryFailure(std::optional<FakeResponse> failure) { m_entryFailure = std::move(failure); }
    int entryCount() const { return m_entryCount; }
    QString lastIssuedToken() const { return m_lastToken; }

    enum class Expiry { unauthorized, expiredMessage };
    // Every token issued so far stops working; later calls with one are answered as `how` says.
    void expireSessions(Expiry how = Expiry::unauthorized);

    // A session route (path after "/api", e.g. "/fiscora/filing/tasks"); the handler runs only for
    // a valid session token. A path ending in "*" matches by prefix.
    void handle(QByteArray method, const QString &path, FakeHandler handler);
    // {"code":0,"msg":"ok","data":data}
    void envelope(QByteArray method, const QString &path, const nlohmann::ordered_json &data);

    // Requests to the path (after "/api"), in arrival order.
    QList<FakeRequest> requestsTo(const QString &path) const;
    QList<FakeRequest> requests() const { return m_http.requests(); }

private:
    FakeResponse expiryAnswer() const;

    FakeHttpServer m_http;
    QByteArray m_oaToken;
    nlohmann::ordered_json m_entryData;
    std::optional<FakeResponse> m_entryFailure;
    QSet<QByteArray> m_validTokens;
    QString m_lastToken;
    int m_entryCount = 0;
    int m_tokenSerial = 0;
    Expiry m_expiry = Expiry::unauthorized;
};

} // namespace kestrin::fakes
