/*
 * Keeps the signed-in state and whatever must change with it. Login, switch and bootstrap replies
 * go through applyLoginResult, which replaces connection, spaces and user together, hands a
 * renewed token to the clients that follow it, shows the space's change ledger and then emits
 * changed(); clearSession leads back to the signed-out state. The coroutines around these two send
 * the requests and keep the automatic-login record in step. The store may be destroyed while one
 * of them waits, so those that touch members afterwards test a QPointer first.
 */
#include "app/backend/session_store.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_client.h"
#include "app/backend/api_url.h"
#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QPointer>

namespace kestrin::backend {

namespace {

const QString kSavedSessionKeyText = QString::fromLatin1(kSavedSessionKey);

void logDiagnostic(const char *prefix, std::exception_ptr error)
{
    qWarning().noquote() << QString::fromUtf8(prefix) + errorTextForm(error);
}

QString textFormOrEmpty(const Json &value)
{
    return jsonTextForm(value).value_or(QString());
}

std::optional<QString> optionalTextString(const Json &map, const char *key)
{
    const Json &value = jsonAt(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw StateError(QStringLiteral("自动登录记录的字段 %1 类型不正确").arg(QString::fromLatin1(key)));
    return fromJsonString(value.get<std::string>());
}

// A client for the connection: token and tenant only when non-blank.
ApiClientPtr clientFor(const ServerConnection &connection)
{
    return newApiClient(connection.baseUrl, connection.token, connection.tenantId);
}

// What a space's changes are kept under: the server, the user and the space, not the token, so a
// sign-in again as the same user finds them. Empty while signed out.
QString changesScopeOf(const ServerConnection &connection, const QString &userId)
{
    if (userId.isEmpty())
        return QString();
    // Server S, user u1 and space 7 give "S|u1|7". Another user or space gives another key and so
    // another ledger, while a renewed token gives the same one.
    return connection.baseUrl.trimmed() + QLatin1Char('|') + userId + QLatin1Char('|') + connection.tenantId.trimmed();
}

} // namespace

bool hasPermission(const SignedInUser &user, const QString &code)
{
    return user.permissionButtons.contains(QStringLiteral("*")) || user.permissionButtons.contains(code);
}

Json savedSessionToJson(const SavedSession &session)
{
    Json json = Json::object();
    json["version"] = 1;
    json["baseUrl"] = toJsonString(session.baseUrl);
    json["token"] = toJsonString(session.token);
    json["tenantId"] = toJsonString(session.tenantId);
    json["account"] = toJsonString(session.account);
    return json;
}

SavedSession savedSessionFromJson(const Json &map)
{
    SavedSession session;
    session.baseUrl = optionalTextString(map, "baseUrl").value_or(QString());
    session.token = optionalTextString(map, "token").value_or(QString());
    session.tenantId = optionalTextString(map, "tenantId").value_or(QString());
    session.account = textFormOrEmpty(jsonAt(map, "account"));
    return session;
}

bool isSavedSessionUsable(const SavedSession &session)
{
    return !session.baseUrl.trimmed().isEmpty() && !session.token.trimmed().isEmpty();
}

QStringList readRoleNames(const Json &userInfo)
{
    const Json &roles = jsonAt(userInfo, "roles");
    QStringList names;
    // A non-empty roles array decides alone: roleNames is not consulted even when no entry yields
    // a name. An entry's code is used only when its name has no text form, so a blank name drops
    // the entry.
    if (roles.is_array() && !roles.empty()) {
        for (const Json &role : roles) {
            QString text;
            if (role.is_object()) {
                if (const auto name = jsonTextForm(jsonAt(role, "name")))
                    text = *name;
                else
                    text = textFormOrEmpty(jsonAt(role, "code"));
            } else {
                text = textFormOrEmpty(role);
            }
            if (!text.trimmed().isEmpty())
                names.append(text);
        }
        return names;
    }
    const QString joined = textFormOrEmpty(jsonAt(userInfo, "roleNames"));
    if (joined.trimmed().isEmpty())
        return names;
    // "Sales, ,HR " gives Sales and HR: pieces are trimmed and blank ones dropped.
    for (const QString &piece : joined.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            names.append(trimmed);
    }
    return names;
}

QStringList readPermissionButtons(const Json &userInfo)
{
    const Json &buttons = jsonAt(userInfo, "buttons");
    QStringList result;
    if (!buttons.is_array())
        return result;
    for (const Json &button : buttons) {
        // Trimmed because hasPermission compares codes exactly; [" a ", "a", ""] becomes just "a".
        const QString text = textFormOrEmpty(button).trimmed();
        if (!text.isEmpty() && !result.contains(text))
            result.append(text);
    }
    return result;
}

UserRole roleFromRoleNames(const QStringList &names)
{
    // Words are looked for anywhere in the joined, lower-cased names, and finance is tested first:
    // ["Admin", "Finance"] becomes "admin,finance" and gives finance, although Admin alone would
    // give boss.
    const QString joined = names.join(QLatin1Char(',')).toLower();
    if (joined.contains(QStringLiteral("财务")) || joined.contains(QStringLiteral("finance")))
        return UserRole::finance;
    for (const QString &word : {QStringLiteral("总经理"), QStringLiteral("老板"), QStringLiteral("admin"), QStringLiteral("manager")}) {
        if (joined.contains(word))
            return UserRole::boss;
    }
    return UserRole::employee;
}

AppIdentityMode identityModeOf(const SignedInUser &user)
{
    const QString type = user.spaceType.value_or(QString()).trimmed().toUpper();
    if (type == QLatin1String("PERSONAL"))
        return AppIdentityMode::personal;
    if (type == QLatin1String("STANDARD"))
        return AppIdentityMode::enterprise;
    return user.currentOrgId.trimmed().isEmpty() ? AppIdentityMode::personal : AppIdentityMode::enterprise;
}

bool isSessionExpiredError(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &apiError) {
        if (isAuthExpiryCode(apiError.statusCode(), apiError.responseCode()))
            return true;
        const QString message = apiError.message().toLower();
        return message.contains(QStringLiteral("token")) || message.contains(QStringLiteral("登录已过期"))
            || message.contains(QStringLiteral("登录状态"));
    } catch (...) {
        return false;
    }
}

QString sessionScopeKey(const ServerConnection &connection)
{
    // Trimmed before hashing, so blanks around the token do not change the key. A blank token
    // leaves the digest part empty, which isTokenRenewalKey does not accept as either side of a
    // renewal.
    const QString token = connection.token.trimmed();
    const QString tokenDigest = token.isEmpty()
        ? QString()
        : QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return QStringLiteral("1|") + connection.baseUrl.trimmed() + QLatin1Char('|') + tokenDigest + QLatin1Char('|')
        + connection.tenantId.trimmed();
}

bool isTokenRenewalKey(const QString &previousKey, const QString &key)
{
    // The four parts are the leading 1, server, token digest and tenant. From "1|S|aa|7", the key
    // "1|S|bb|7" is a renewal and "1|S|bb|8" a change of space; from "1|S||7", "1|S|bb|7" is a
    // sign-in. A base URL that itself holds a bar gives more parts and is never taken as a
    // renewal.
    const QStringList before = previousKey.split(QLatin1Char('|'));
    const QStringList after = key.split(QLatin1Char('|'));
    return before.size() == 4 && after.size() == 4 && before[0] == after[0] && before[1] == after[1]
        && before[3] == after[3] && before[2] != after[2] && !before[2].isEmpty() && !after[2].isEmpty();
}

// Only weak pointers are kept, so following does not prolong a client's life, and entries of
// clients already gone are dropped at each call. The list is mutable because
// createSessionApiClient has only a const store.
void SessionStore::followTokenRenewals(const std::shared_ptr<ApiClient> &client) const
{
    std::erase_if(m_renewedClients, [](const std::weak_ptr<ApiClient> &held) { return held.expired(); });
    if (client)
        m_renewedClients.push_back(client);
}

SessionStore::SessionStore(std::shared_ptr<SecureStorage> storage, QObject *parent)
    : QObject(parent)
    , m_storage(std::move(storage))
    , m_connection{defaultServerUrl(), QString(), QString()}
{
    // Makes the signed-out ledger at once, so m_changes is never null and users of changes() get a
    // ledger before any sign-in.
    showChangesOf(QString());
}

SessionStore::~SessionStore() = default;

void SessionStore::showChangesOf(const QString &scope)
{
    // Returning before setAside matters for a token renewal: the scope is the same, and the ledger
    // shown keeps its changes in flight undisturbed.
    if (m_changes && scope == m_changesScope)
        return;
    // m_changes still points to the ledger being set aside, so its use count is at least two in
    // the loop below and it survives this pass even when empty. A later change of scope can drop
    // it, once nothing else shares it.
    if (m_changes)
        m_changes->setAside();
    // A ledger set aside with nothing held, that no request still runs on, has nothing to bring back.
    for (auto kept = m_spaceChanges.begin(); kept != m_spaceChanges.end();)
        kept = kept.key() != scope && kept.value()->isEmpty() && kept.value().use_count() == 1 ? m_spaceChanges.erase(kept)
                                                                                              : std::next(kept);
    std::shared_ptr<ChangeLedger> &ledger = m_spaceChanges[scope];
    if (!ledger) {
        ledger = std::make_shared<ChangeLedger>();
        // Connected only when the ledger is made; connecting again on each return to the space
        // would pass on one late outcome several times.
        connect(ledger.get(), &ChangeLedger::lateOutcome, this, &SessionStore::lateOutcome);
    }
    m_changes = ledger;
    m_changesScope = scope;
}

LoginResult SessionStore::applyLoginResult(const Json &data, const QString &typedAccount, const QString &baseUrl)
{
    const Json r = asStringKeyedMap(data);
    const Json info = asStringKeyedMap(jsonAt(r, "userInfo"));
    const Json &orgsValue = jsonAt(r, "orgList");
    const Json orgs = orgsValue.is_array() ? orgsValue : Json::array();
    const QString currentOrgId = textFormOrEmpty(jsonAt(r, "currentOrgId"));

    Json currentSpace = Json::object();
    bool matched = false;
    for (const Json &org : orgs) {
        const Json entry = asStringKeyedMap(org);
        if (textFormOrEmpty(jsonAt(entry, "id")) == currentOrgId) {
            currentSpace = entry;
            matched = true;
            break;
        }
    }
    // Without a matching id the first space lends only its name and type; currentOrgId stays as
    // the reply gave it.
    if (!matched && !orgs.empty())
        currentSpace = asStringKeyedMap(orgs.front());

    QList<UserSpace> spaces;
    for (const Json &org : orgs) {
        const Json entry = asStringKeyedMap(org);
        UserSpace space{textFormOrEmpty(jsonAt(entry, "id")), textFormOrEmpty(jsonAt(entry, "name")),
                        jsonTextForm(jsonAt(entry, "spaceType"))};
        if (!space.id.trimmed().isEmpty())
            spaces.append(space);
    }

    // A reply without a token keeps the present one, so m_connection must already hold the right
    // token when this is called.
    const QString token = jsonTextForm(jsonAt(r, "token")).value_or(m_connection.token);

    SignedInUser user;
    user.id = jsonTextForm(jsonAt(info, "id")).value_or(jsonTextForm(jsonAt(info, "userId")).value_or(typedAccount));
    user.name = jsonTextForm(jsonAt(info, "name")).value_or(typedAccount);
    user.roleNames = readRoleNames(info);
    user.role = roleFromRoleNames(user.roleNames);
    user.avatar = jsonTextForm(jsonAt(info, "avatar"));
    user.account = jsonTextForm(jsonAt(info, "account")).value_or(typedAccount);
    user.currentOrgId = currentOrgId;
    user.currentOrgName = jsonTextForm(jsonAt(currentSpace, "name"));
    user.spaceType = jsonTextForm(jsonAt(currentSpace, "spaceType"));
    user.permissionButtons = readPermissionButtons(info);

    const ServerConnection previous = m_connection;
    const QString previousUserId = m_user ? m_user->id : QString();
    m_connection = ServerConnection{baseUrl, token, currentOrgId};
    // The keys hold no user, so the ids are compared as well: another account on the same server
    // and space would otherwise look like a renewed token.
    const bool renewal = m_user && previousUserId == user.id
        && isTokenRenewalKey(sessionScopeKey(previous), sessionScopeKey(m_connection));
    // A move from space 7 to 8 renews no client and empties the list below. A reply that repeats
    // the same token, space and user does neither, so clients go on following.
    for (const std::weak_ptr<ApiClient> &held : m_renewedClients)
        if (const std::shared_ptr<ApiClient> client = held.lock(); client && renewal)
            client->renewToken(token);
    // Clients of another space or account keep what they were made with, and its changes stay in
    // its own ledger, set aside until it is shown again.
    if (!renewal && (sessionScopeKey(previous) != sessionScopeKey(m_connection) || previousUserId != user.id))
        m_renewedClients.clear();
    // Ledger, spaces and user must all be in place before changed() is emitted, since its slots
    // may read any of them at once.
    showChangesOf(changesScopeOf(m_connection, user.id));
    rememberCurrentBaseUrl(baseUrl);
    m_spaces = spaces;
    m_user = user;
    Q_EMIT changed();
    return LoginResult{};
}

void SessionStore::clearSession()
{
    // Worked out before the resets below, which would make it false every time.
    const bool somethingChanged = m_user.has_value() || !m_spaces.isEmpty() || !m_connection.token.trimmed().isEmpty();
    m_user.reset();
    m_spaces.clear();
    m_renewedClients.clear();
    showChangesOf(QString());
    m_connection = ServerConnection{defaultServerUrl(), QString(), QString()};
    rememberCurrentBaseUrl(m_connection.baseUrl);
    if (somethingChanged)
        Q_EMIT changed();
}

QCoro::Task<> SessionStore::switchSpace(QString spaceId)
{
    const QString id = spaceId.trimmed();
    if (id.isEmpty())
        throw StateError(QStringLiteral("请选择要切换的空间"));
    if (!m_user)
        throw StateError(QStringLiteral("当前未登录"));
    if (id == m_user->currentOrgId.trimmed())
        co_return;

    QPointer<SessionStore> self = this;
    const ServerConnection connection = m_connection;
    const QString account = m_user->account;
    ApiClientPtr client = clientFor(connection);
    client->setChanges(m_changes);
    // Holds the ledger of the space being left. applyLoginResult may turn m_changes into another
    // space's ledger, while the status of this switch must be read from the one it was sent under.
    const std::shared_ptr<ChangeLedger> ledger = m_changes;
    // A switch whose answer was lost may have been made: what the server holds for the session now
    // tells, before another switch is sent.
    if (ledger->statusOf(kSpaceSwitchKey) == ChangeStatus::outcomeUnknown) {
        // A failed read does not throw; the ledger's status tells. Settled in the wanted space,
        // there is nothing left to do; settled elsewhere, a new switch is sent; still unknown, an
        // error is raised and nothing is sent.
        co_await readCurrentSpace(client, account, connection.baseUrl);
        if (!self || (m_user && m_user->currentOrgId.trimmed() == id))
            co_return;
        if (ledger->statusOf(kSpaceSwitchKey) == ChangeStatus::outcomeUnknown)
            throw AnswerLostError(ApiException(QStringLiteral("暂时无法核对当前所在空间")));
    }
    Json body = Json::object();
    body["orgId"] = toJsonString(id);
    Json reply;
    // C++ allows no co_await inside a catch block, so the lost answer is kept here and checked
    // after the handler. Other exceptions leave the coroutine at once.
    std::exception_ptr lost;
    try {
        reply = co_await postChange(*client, ChangeRequest{{kSpaceSwitchKey}, QStringLiteral("切换空间"), this},
                                    QStringLiteral("/userCenter/organization/switch"), {}, body);
    } catch (const AnswerLostError &) {
        lost = std::current_exception();
    }
    if (lost && self)
        co_await readCurrentSpace(client, account, connection.baseUrl);
    if (!self)
        co_return;
    if (lost) {
        // Going from space 7 to 8: if the check failed too, the first error is raised again; if it
        // read 7, the switch was not made and an ApiException asks for a retry; if it read 8, the
        // call ends normally.
        if (ledger->statusOf(kSpaceSwitchKey) == ChangeStatus::outcomeUnknown)
            std::rethrow_exception(lost);
        if (!m_user || m_user->currentOrgId.trimmed() != id)
            throw ApiException(QStringLiteral("未切换到所选空间，请重试"));
        co_return;  // it was made, and the read applied it
    }
    applyLoginResult(jsonAt(reply, "data"), account, connection.baseUrl);
    co_await refreshSavedSessionIfEnabled();
}

QCoro::Task<> SessionStore::readCurrentSpace(std::shared_ptr<ApiClient> client, QString account, QString baseUrl)
{
    QPointer<SessionStore> self = this;
    const std::shared_ptr<ChangeLedger> ledger = m_changes;
    // Taken before the request goes out, so that settle is given the point where this read began
    // and not the one where its answer came.
    const quint64 begunAt = ledger->readBegins();
    Json reply;
    try {
        reply = co_await getJson(*client, QStringLiteral("/auth/bootstrap"));
    } catch (...) {
        // The failure is not passed on: the switch stays unsettled in the ledger, which is how
        // switchSpace learns of it.
        logDiagnostic("space check after a lost switch failed: ", std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // Settled on the ledger taken at the start, and before applyLoginResult, which may show
    // another ledger and emits changed().
    ledger->settle(kSpaceSwitchKey, begunAt);
    applyLoginResult(jsonAt(reply, "data"), account, baseUrl);
    co_await refreshSavedSessionIfEnabled();
}

QCoro::Task<> SessionStore::logout()
{
    QPointer<SessionStore> self = this;
    // The record goes first, so a program that ends during the request below finds no saved
    // session at its next start. A removal that fails is only logged, and the sign-out goes on.
    co_await clearSavedSession();
    if (!self)
        co_return;
    const ServerConnection connection = m_connection;
    if (!connection.baseUrl.trimmed().isEmpty() && !connection.token.trimmed().isEmpty()) {
        ApiClientPtr client = clientFor(connection);
        // The session ends here whatever the answer: nothing waits for its outcome, so it is held
        // by no space's ledger, and a later sign-out of the same space is sent again.
        client->setChanges(std::make_shared<ChangeLedger>());
        try {
            co_await deleteChange(*client, ChangeRequest{{QStringLiteral("sign-out")}, QStringLiteral("退出登录"), {}},
                                  QStringLiteral("/auth/logout"));
        } catch (...) {
            logDiagnostic("logout request failed: ", std::current_exception());
        }
        if (!self)
            co_return;
    }
    clearSession();
}

QCoro::Task<> SessionStore::handleAuthExpired()
{
    // Several requests may report the same expiry; while the first call waits for the storage, the
    // others return here.
    if (m_expiryGuard)
        co_return;
    m_expiryGuard = true;
    m_automaticLogin = false;
    clearSession();
    QPointer<SessionStore> self = this;
    std::shared_ptr<SecureStorage> storage = m_storage;
    try {
        co_await storage->remove(kSavedSessionKeyText);
    } catch (...) {
        logDiagnostic("expired session storage clear failed: ", std::current_exception());
    }
    // The guard opens again after a failed removal too; otherwise every later expiry would be
    // ignored.
    if (self)
        m_expiryGuard = false;
}

QCoro::Task<bool> SessionStore::saveSavedSession(bool turnOnAutomaticLogin)
{
    if (!m_user || m_connection.baseUrl.trimmed().isEmpty() || m_connection.token.trimmed().isEmpty())
        co_return false;
    const SavedSession record{m_connection.baseUrl, m_connection.token, m_connection.tenantId, m_user->account.trimmed()};
    QPointer<SessionStore> self = this;
    try {
        co_await writeSavedSessionText(QString::fromStdString(savedSessionToJson(record).dump()));
    } catch (...) {
        logDiagnostic("automatic login storage write failed: ", std::current_exception());
        co_return false;
    }
    // Turned on only once the record is written. The result is true even when the store has gone
    // meanwhile, because the write itself succeeded.
    if (self && turnOnAutomaticLogin)
        m_automaticLogin = true;
    co_return true;
}

QCoro::Task<> SessionStore::refreshSavedSessionIfEnabled()
{
    if (m_automaticLogin)
        co_await saveSavedSession();
}

QCoro::Task<bool> SessionStore::clearSavedSession()
{
    QPointer<SessionStore> self = this;
    try {
        co_await deleteSavedSessionText();
    } catch (...) {
        logDiagnostic("automatic login storage clear failed: ", std::current_exception());
        co_return false;
    }
    if (self)
        m_automaticLogin = false;
    co_return true;
}

QCoro::Task<std::optional<SavedSession>> SessionStore::readSavedSession()
{
    std::shared_ptr<SecureStorage> storage = m_storage;
    const std::optional<QString> text = co_await storage->read(kSavedSessionKeyText);
    if (!text || text->trimmed().isEmpty())
        co_return std::nullopt;
    const std::optional<Json> decoded = decodeJsonText(text->toStdString());
    if (decoded && decoded->is_object()) {
        const SavedSession session = savedSessionFromJson(*decoded);
        if (isSavedSessionUsable(session))
            co_return session;
    }
    // Reached for text that is not a JSON object, or a record with a blank server or token.
    // Removing it spares the next start from reading it again.
    co_await storage->remove(kSavedSessionKeyText);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SessionStore::readSavedSessionText()
{
    std::shared_ptr<SecureStorage> storage = m_storage;
    co_return co_await storage->read(kSavedSessionKeyText);
}

QCoro::Task<> SessionStore::writeSavedSessionText(QString text)
{
    std::shared_ptr<SecureStorage> storage = m_storage;
    co_await storage->write(kSavedSessionKeyText, text);
}

QCoro::Task<> SessionStore::deleteSavedSessionText()
{
    std::shared_ptr<SecureStorage> storage = m_storage;
    co_await storage->remove(kSavedSessionKeyText);
}

QCoro::Task<bool> SessionStore::restoreAutomaticLogin()
{
    QPointer<SessionStore> self = this;
    std::optional<SavedSession> record;
    try {
        record = co_await readSavedSession();
    } catch (...) {
        logDiagnostic("automatic login storage read failed: ", std::current_exception());
        co_return false;
    }
    if (!record || !self)
        co_return false;
    // Set before the server answers: refreshSavedSessionIfEnabled below writes only when it is on,
    // and a failure other than expiry leaves it on.
    m_automaticLogin = true;

    ApiClientPtr client = newApiClient(record->baseUrl, record->token, record->tenantId);
    std::exception_ptr failure;
    try {
        const Json reply = co_await getJson(*client, QStringLiteral("/auth/bootstrap"));
        if (!self)
            co_return false;
        // Must come before applyLoginResult, which falls back to m_connection.token when the reply
        // brings none; the saved token would otherwise be lost.
        m_connection = ServerConnection{record->baseUrl, record->token, record->tenantId};
        applyLoginResult(jsonAt(reply, "data"), record->account, record->baseUrl);
        co_await refreshSavedSessionIfEnabled();
        closeApiClient(*client);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only an expired session deletes the record and turns automatic login off. After another
    // failure, such as a lost network, both stay, so the next start can try again.
    if (self && isSessionExpiredError(failure))
        co_await clearSavedSession();
    logDiagnostic("automatic login restore failed: ", failure);
    closeApiClient(*client);
    co_return false;
}

} // namespace kestrin::backend
