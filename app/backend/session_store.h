#pragma once
// The application's signed-in state: the user, their spaces, the connection every feature builds
// its ApiClient from, and the automatic-login record in secure storage.

#include "app/backend/json_readers.h"
#include "app/backend/secure_storage.h"
#include "app/ui/app_enums.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <vector>
#include <optional>

namespace kestrin::backend {

class ApiClient;
class ChangeLedger;

// The key a space switch is held under in the signed-in space's ledger.
inline const QString kSpaceSwitchKey = QStringLiteral("space-switch");
// What the window says of a switch whose outcome is unknown.
inline const QString kSpaceSwitchUnknownText
    = QStringLiteral("空间切换未收到答复，结果未知。再次切换时会先核对当前所在空间");

using kestrin::ui::AppIdentityMode;
using kestrin::ui::UserRole;

// Base URL, token and tenant id (the current space) of the session.
struct ServerConnection
{
    QString baseUrl;
    QString token;
    QString tenantId;

    bool operator==(const ServerConnection &) const = default;
};

// A space the user belongs to: an enterprise tenant or the personal space ("PERSONAL").
struct UserSpace
{
    QString id;
    QString name;
    std::optional<QString> spaceType;

    bool operator==(const UserSpace &) const = default;
};

struct SignedInUser
{
    QString id;
    QString name;
    UserRole role = UserRole::employee;
    std::optional<QString> avatar;
    QString account;
    QString currentOrgId;
    std::optional<QString> currentOrgName;
    std::optional<QString> spaceType;
    QStringList roleNames;
    QStringList permissionButtons;

    bool operator==(const SignedInUser &) const = default;
};

// True when the user's permission codes hold "*" or the code exactly (letter case counts).
bool hasPermission(const SignedInUser &user, const QString &code);

// Returned by every path that filled the store; carries nothing.
struct LoginResult
{
};

// The automatic-login record.
struct SavedSession
{
    QString baseUrl;
    QString token;
    QString tenantId;
    QString account;

    bool operator==(const SavedSession &) const = default;
};

inline constexpr const char *kSavedSessionKey = "kestrin.automatic_login.session.v1";

// {"version":1,"baseUrl":...,"token":...,"tenantId":...,"account":...} in this key order.
Json savedSessionToJson(const SavedSession &session);
// Throws StateError when baseUrl, token or tenantId is present but not a text.
SavedSession savedSessionFromJson(const Json &map);
bool isSavedSessionUsable(const SavedSession &session);

QStringList readRoleNames(const Json &userInfo);
QStringList readPermissionButtons(const Json &userInfo);
UserRole roleFromRoleNames(const QStringList &names);
AppIdentityMode identityModeOf(const SignedInUser &user);

// Expiry status/code, or a message mentioning the token or the login state.
bool isSessionExpiredError(std::exception_ptr error);

// Key of a connection that changes with the server, the session and the space, so pages reload
// when it changes: "1|<base URL>|<token digest>|<tenant id>". The token only enters as the first
// 16 hex digits of its SHA-256 digest, so the key can be compared and logged without the secret.
QString sessionScopeKey(const ServerConnection &connection);
// Whether key is previousKey with only its token renewed: the same server and space. Pages keep
// what they hold for such a change; only the credentials are new.
bool isTokenRenewalKey(const QString &previousKey, const QString &key);

class SessionStore : public QObject
{
    Q_OBJECT

public:
    explicit SessionStore(std::shared_ptr<SecureStorage> storage, QObject *parent = nullptr);
    ~SessionStore() override;

    const std::optional<SignedInUser> &user() const { return m_user; }
    // The user's spaces in the server's order (a copy).
    QList<UserSpace> spaces() const { return m_spaces; }
    const ServerConnection &connection() const { return m_connection; }
    bool automaticLogin() const { return m_automaticLogin; }

    // Fills the store from the data of a login, space-switch or bootstrap reply and notifies.
    LoginResult applyLoginResult(const Json &data, const QString &typedAccount, const QString &baseUrl);
    // Signs out locally; notifies only when something changed.
    void clearSession();

    // Fails with StateError "请选择要切换的空间" / "当前未登录" or the ApiException of the request. The
    // switch is held by the ledger under "space-switch"; when its answer is lost, the space the
    // server holds for the session is read (now, and before the next switch) to settle it, and an
    // AnswerLostError is raised only while that read could not tell.
    QCoro::Task<> switchSpace(QString spaceId);
    // Never fails.
    QCoro::Task<> logout();
    // The session-expiry handler the root registers with setAuthExpiredHandler.
    QCoro::Task<> handleAuthExpired();

    QCoro::Task<bool> saveSavedSession(bool turnOnAutomaticLogin = false);
    QCoro::Task<> refreshSavedSessionIfEnabled();
    QCoro::Task<bool> clearSavedSession();
    // True when the saved session was restored through GET /auth/bootstrap.
    QCoro::Task<bool> restoreAutomaticLogin();

    // Record storage; failures of the store itself propagate.
    QCoro::Task<std::optional<SavedSession>> readSavedSession();
    QCoro::Task<std::optional<QString>> readSavedSessionText();
    QCoro::Task<> writeSavedSessionText(QString text);
    QCoro::Task<> deleteSavedSessionText();

    // The client, made from this session, takes the token of a later renewal of the same account
    // and space; a change of space, account or server leaves it with the old credentials.
    void followTokenRenewals(const std::shared_ptr<ApiClient> &client) const;

    // The changes in flight of the space shown (its server, user and space). A renewed token keeps
    // them; a change of space, account or server, and a sign-out, set them aside until that space
    // is signed in again.
    const std::shared_ptr<ChangeLedger> &changes() const { return m_changes; }

Q_SIGNALS:
    // After every applyLoginResult and after a clearSession that changed something.
    void changed();
    // An outcome whose page has gone, of a change of any space this session has been in.
    void lateOutcome(const QString &text);

private:
    // Reads the session's current space and applies it; settles a space switch whose answer was lost.
    QCoro::Task<> readCurrentSpace(std::shared_ptr<ApiClient> client, QString account, QString baseUrl);
    // Shows the ledger of scope (made the first time), setting aside the one shown before.
    void showChangesOf(const QString &scope);

    std::shared_ptr<SecureStorage> m_storage;
    std::optional<SignedInUser> m_user;
    QList<UserSpace> m_spaces;
    ServerConnection m_connection;
    bool m_automaticLogin = false;
    bool m_expiryGuard = false;
    mutable std::vector<std::weak_ptr<ApiClient>> m_renewedClients;
    std::shared_ptr<ChangeLedger> m_changes;
    QString m_changesScope;
    QHash<QString, std::shared_ptr<ChangeLedger>> m_spaceChanges;
};

} // namespace kestrin::backend
