#pragma once
// "注册账号": a new personal account (nickname, phone, password twice).

#include "app/backend/login/account_form_page.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kestrin::backend {

class GradientButton;
class SessionStore;

class RegisterPage : public AccountFormPage
{
    Q_OBJECT
public:
    // View key "desktop-register-page"; fields "-nickname", "-phone", "-password", "-confirmation";
    // buttons "-submit", "-back-to-login".
    explicit RegisterPage(std::shared_ptr<SessionStore> store, QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    bool passwordObscured() const;
    bool confirmationObscured() const;

    // Checks the form, then POST /auth/register {"mode":"PERSONAL","name","phone","password"}.
    QCoro::Task<> submitRegistration();
    // The registration of phone lost its answer: a sign-in with what was sent tells whether it
    // made the account, and settles it.
    QCoro::Task<> checkRegistration(QString phone, QString password);

private:
    void setBusy(bool busy);

    std::shared_ptr<SessionStore> m_store;
    bool m_busy = false;
    QLineEdit *m_nickname;
    QLineEdit *m_phone;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    GradientButton *m_submit;
};

// The first failed check of the registration form (texts trimmed), none when all pass.
std::optional<QString> registrationCheckFailure(const QString &nickname, const QString &phone,
                                                const QString &password, const QString &confirmation);

}  // namespace kestrin::backend
