#pragma once
// "重置密码": the form of a password reset. The backend offers no reset, so a complete form is
// answered with the advice to ask the administrator; the page stays open.

#include "app/backend/login/account_form_page.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace kestrin::backend {

class GradientButton;

inline constexpr const char *kResetUnavailableText = "暂不支持在线重置密码，请联系管理员";

class ResetPasswordPage : public AccountFormPage
{
    Q_OBJECT
public:
    // View key "desktop-reset-password-page"; fields "-phone", "-code", "-new-password",
    // "-confirmation"; buttons "-send-code", "-submit", "-back-to-login".
    explicit ResetPasswordPage(QWidget *parent = nullptr);

    bool hideNewPassword() const;
    bool hideConfirmPassword() const;

    // Checks the form and shows the first failure, or the unavailability text.
    void submitPasswordReset();

private:
    QLineEdit *m_phone;
    QLineEdit *m_code;
    QLineEdit *m_newPassword;
    QLineEdit *m_confirmation;
    GradientButton *m_submit;
};

// The first failed check of the reset form (texts trimmed), none when all pass.
std::optional<QString> passwordResetCheckFailure(const QString &phone, const QString &code,
                                                 const QString &newPassword, const QString &confirmation);

}  // namespace kestrin::backend
