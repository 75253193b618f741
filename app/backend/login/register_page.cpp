#include "app/backend/login/register_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_client.h"
#include "app/backend/change_ledger.h"
#include "app/backend/login/login_controls.h"
#include "app/backend/session_store.h"
#include "app/backend/user_error_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/theme/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kestrin::backend {

namespace {

// A registration whose answer was lost may have made the account: a sign-in with the phone and the
// password that was sent tells, as only the account it made answers that pair.
const QString kRegisterOutcomeUnknownText
    = QStringLiteral("注册未收到答复，结果未知，账号可能已经注册成功。请点击“注册”核对，避免重复注册");
const QString kRegisterCheckingText = QStringLiteral("注册未收到答复，结果未知，正在核对账号是否已注册");
const QString kRegisterNotMadeText = QStringLiteral("核对完成：账号未注册成功，可重新注册");
const QString kRegisterCheckFailedText = QStringLiteral("暂时无法核对注册结果，请稍后再点击“注册”核对");

// Whether the backend itself refused the request (it answered), as against a failure on the way.
bool answeredByBackend(const std::exception_ptr &error)
{
    if (isAnswerLost(error))
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &failure) {
        return failure.responseCode().has_value() || (failure.statusCode() && *failure.statusCode() >= 400 && *failure.statusCode() < 500);
    } catch (...) {
        return false;
    }
}

QString registrationFailureText(const std::exception_ptr &error)
{
    if (isAnswerLost(error))
        return kRegisterOutcomeUnknownText;
    try {
        std::rethrow_exception(error);
    } catch (const ChangeHeldError &held) {
        return held.status() == ChangeStatus::inFlight ? kChangeHeldInFlightText : kRegisterOutcomeUnknownText;
    } catch (...) {
        return cleanErrorText(error);
    }
}

}  // namespace

std::optional<QString> registrationCheckFailure(const QString &nickname, const QString &phone,
                                                const QString &password, const QString &confirmation)
{
    if (nickname.isEmpty())
        return QStringLiteral("请输入昵称");
    if (nickname.size() < 2 || nickname.size() > 12)
        return QStringLiteral("昵称长度为2~12位");
    if (phone.isEmpty())
        return QStringLiteral("请输入手机号");
    if (password.isEmpty())
        return QStringLiteral("请输入密码");
    if (password.size() < 6)
        return QStringLiteral("密码长度不能少于6位");
    if (confirmation.isEmpty())
        return QStringLiteral("请确认密码");
    if (confirmation != password)
        return QStringLiteral("两次输入的密码不一致");
    return std::nullopt;
}

RegisterPage::RegisterPage(std::shared_ptr<SessionStore> store, QWidget *parent)
    : AccountFormPage(QStringLiteral("注册账号"), QStringLiteral("desktop-register-page"), parent),
      m_store(std::move(store))
{
    m_nickname = addField(QStringLiteral("nickname"), QStringLiteral("昵称"), QStringLiteral("请输入昵称"));
    m_phone = addField(QStringLiteral("phone"), QStringLiteral("手机号"), QStringLiteral("请输入手机号"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_password = addField(QStringLiteral("password"), QStringLiteral("密码"), QStringLiteral("请输入密码"));
    addPasswordToggle(m_password, QChar(0x2022), keyPrefix() + QStringLiteral("-password-eye"));
    m_confirmation = addField(QStringLiteral("confirmation"), QStringLiteral("确认密码"), QStringLiteral("请确认密码"));
    addPasswordToggle(m_confirmation, QChar(0x2022), keyPrefix() + QStringLiteral("-confirmation-eye"));
    chainFields({m_nickname, m_phone, m_password, m_confirmation}, [this] { submitRegistration(); });

    addFormSpacing(10);
    m_submit = new GradientButton(QStringLiteral("立即注册"));
    m_submit->setObjectName(keyPrefix() + QStringLiteral("-submit"));
    connect(m_submit, &QPushButton::clicked, this, [this] { submitRegistration(); });
    addFormWidget(m_submit);
    auto *backToLogin = new QPushButton(QStringLiteral("已有账号？返回登录"));
    backToLogin->setObjectName(keyPrefix() + QStringLiteral("-back-to-login"));
    ui::setButtonKind(backToLogin, ui::ButtonKind::text);
    connect(backToLogin, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(false); });
    addFormWidget(backToLogin, Qt::AlignHCenter);
}

bool RegisterPage::passwordObscured() const
{
    return isObscured(m_password);
}

bool RegisterPage::confirmationObscured() const
{
    return isObscured(m_confirmation);
}

void RegisterPage::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
}

QCoro::Task<> RegisterPage::submitRegistration()
{
    if (m_busy)
        co_return;
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const QString nickname = m_nickname->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    const QString password = m_password->text().trimmed();
    const QString confirmation = m_confirmation->text().trimmed();
    if (const auto failure = registrationCheckFailure(nickname, phone, password, confirmation)) {
        ui::showSnackText(this, *failure);
        co_return;
    }
    QPointer<RegisterPage> self = this;
    if (m_store && m_store->changes()->statusOf(changeKey(u"register", phone)) == ChangeStatus::outcomeUnknown) {
        co_await checkRegistration(phone, password);
        co_return;
    }
    setBusy(true);
    std::exception_ptr error;
    ApiClientPtr client;
    try {
        client = newApiClient(m_store ? m_store->connection().baseUrl : QString());
        // An account made twice is one too many: the registration is held by the store's ledger,
        // which outlives this page, under the phone it registers.
        if (m_store)
            client->setChanges(m_store->changes());
        Json body = Json::object();
        body["mode"] = "PERSONAL";
        body["name"] = toJsonString(nickname);
        body["phone"] = toJsonString(phone);
        body["password"] = toJsonString(password);
        co_await postChange(*client, ChangeRequest{{changeKey(u"register", phone)}, QStringLiteral("注册账号"), this},
                            QStringLiteral("/auth/register"), {}, std::move(body));
    } catch (...) {
        error = std::current_exception();
    }
    if (client)
        closeApiClient(*client);
    if (!self)
        co_return;
    if (error && isAnswerLost(error) && m_store) {
        ui::showSnackText(this, kRegisterCheckingText);
        setBusy(false);
        co_await checkRegistration(phone, password);
        co_return;
    }
    if (error) {
        ui::showSnackFailure(this, registrationFailureText(error));
        setBusy(false);
        co_return;
    }
    ui::showSnackText(this, QStringLiteral("注册成功"));
    setBusy(false);
    Q_EMIT closeRequested(true);
}

QCoro::Task<> RegisterPage::checkRegistration(QString phone, QString password)
{
    QPointer<RegisterPage> self = this;
    const std::shared_ptr<ChangeLedger> ledger = m_store->changes();
    const QString key = changeKey(u"register", phone);
    // The password that was sent, should the field have changed since.
    if (const ChangeEntry *entry = ledger->entryFor(key); entry && entry->sent)
        password = textOrFallback(jsonAt(*entry->sent, "password"), password);
    setBusy(true);
    const quint64 begunAt = ledger->readBegins();
    std::optional<bool> made;
    ApiClientPtr client;
    try {
        client = newApiClient(m_store->connection().baseUrl);
        // A refused sign-in here is an answer about the account, not the end of a session.
        client->setReportsAuthExpiry(false);
        Json body = Json::object();
        body["account"] = toJsonString(phone);
        body["password"] = toJsonString(password);
        // Only the session's reply is read, and it is dropped: nobody is signed in by the check.
        co_await postRead(*client, QStringLiteral("/auth/login"), {}, std::move(body));
        made = true;
    } catch (...) {
        // Refused: no account answers this phone and password, so the registration made none (one
        // made by it would). A second registration of a phone taken meanwhile is refused by the backend.
        if (answeredByBackend(std::current_exception()))
            made = false;
    }
    if (client)
        closeApiClient(*client);
    if (made)
        ledger->settle(key, begunAt);
    if (!self)
        co_return;
    setBusy(false);
    if (!made) {
        ui::showSnackFailure(this, kRegisterCheckFailedText);
        co_return;
    }
    if (!*made) {
        ui::showSnackText(this, kRegisterNotMadeText);
        co_return;
    }
    ui::showSnackText(this, QStringLiteral("注册成功"));
    Q_EMIT closeRequested(true);
}

}  // namespace kestrin::backend
