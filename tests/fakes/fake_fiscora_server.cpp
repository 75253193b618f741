/*
 * Plays a platform with its own sessions: the entry call trades the OA token for a session token,
 * and routes added through handle() check that token before running their handler. The set of
 * valid tokens links the two, and expireSessions() empties it. A client must then enter again to
 * get a working token.
 */
#include "fakes/fake_fiscora_server.h"

namespace kestrin::fakes {

using Json = nlohmann::ordered_json;

FakeFiscoraServer::FakeFiscoraServer(quint16 port, QByteArray oaToken)
    : m_oaToken(std::move(oaToken))
    , m_entryData(Json{{"tenantId", "T1"}, {"subjectId", "S1"}, {"subjectName", "测试企业"},
                       {"taxpayerNum", "91440300MA5XXXXXX1"}, {"loginStatus", "valid"}})
{
    m_http.listen(port);
    m_http.route("POST", QStringLiteral("/api/fiscora/entry/oa-app"), [this](const FakeRequest &request) {
        if (request.header("authorization") != m_oaToken)
            return FakeResponse::json(Json{{"code", 401}, {"msg", "未登录"}}, 401);
        // A set failure neither counts as an entry nor issues a token.
        if (m_entryFailure)
            return *m_entryFailure;
        ++m_entryCount;
        // The serial is not reset on expiry, so after fs-1 expires the next token is fs-2 and the
        // old one stays invalid. Entering again leaves earlier unexpired tokens valid.
        m_lastToken = QStringLiteral("fs-%1").arg(++m_tokenSerial);
        m_validTokens.insert(m_lastToken.toUtf8());
        Json data = m_entryData;
        data["sessionToken"] = m_lastToken.toStdString();
        return FakeResponse::envelope(data);
    });
}

QString FakeFiscoraServer::baseUrl() const
{
    return m_http.baseUrl().toString() + QStringLiteral("/api");
}

void FakeFiscoraServer::expireSessions(Expiry how)
{
    m_validTokens.clear();
    m_expiry = how;
}

// Also answers calls with a missing or unknown token, by 401 until expireSessions() chooses
// otherwise.
FakeResponse FakeFiscoraServer::expiryAnswer() const
{
    if (m_expiry == Expiry::unauthorized)
        return FakeResponse::json(Json{{"code", 401}, {"msg", "Session expired"}}, 401);
    return FakeResponse::json(Json{{"code", 500}, {"msg", "Fiscora 会话已过期，请重新进入"}}, 500);
}

void FakeFiscoraServer::handle(QByteArray method, const QString &path, FakeHandler handler)
{
    m_http.route(std::move(method), QStringLiteral("/api") + path,
                 [this, handler = std::move(handler)](const FakeRequest &request) {
                     if (!m_validTokens.contains(request.header("x-fiscora-session-token")))
                         return expiryAnswer();
                     return handler(request);
                 });
}

void FakeFiscoraServer::envelope(QByteArray method, const QString &path, const Json &data)
{
    handle(std::move(method), path, [data](const FakeRequest &) { return FakeResponse::envelope(data); });
}

QList<FakeRequest> FakeFiscoraServer::requestsTo(const QString &path) const
{
    return m_http.requestsTo(QStringLiteral("/api") + path);
}

} // namespace kestrin::fakes
