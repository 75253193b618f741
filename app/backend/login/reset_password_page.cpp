#include "app/backend/login/reset_password_page.h"

#include "app/backend/login/login_controls.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/theme/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace kestrin::backend {

std::optional<QString> passwordResetCheckFailure(const QString &phone, const QString &code,
                                                 const QString &newPassword, const QString &confirmation)
{
    if (phone.isEmpty())
        return QStringLiteral("请输入手机号");
    if (code.isEmpty())
        return QStringLiteral("请输入验证码");
    if (newPassword.isEmpty())
        return QStringLiteral("请输入新密码");
    if (newPassword.size() < 6)
        return QStringLiteral("密码长度不能少于6位");
    if (confirmation.isEmpty())
        return QStringLiteral("请确认密码");
    if (confirmation != newPassword)
        return QStringLiteral("两次输入的密码不一致");
    return std::nullopt;
}

ResetPasswordPage::ResetPasswordPage(QWidget *parent)
    : AccountFormPage(QStringLiteral("重置密码"), QStringLiteral("desktop-reset-password-page"), parent)
{
    m_phone = addField(QStringLiteral("phone"), QStringLiteral("手机号"), QStringLiteral("请输入手机号"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto *sendCode = new QPushButton(QStringLiteral("发送验证码"));
    sendCode->setObjectName(keyPrefix() + QStringLiteral("-send-code"));
    ui::setButtonKind(sendCode, ui::ButtonKind::outlined);
    sendCode->setMinimumHeight(44);
    // No code can be sent without a reset service; say so instead of appearing to work.
    connect(sendCode, &QPushButton::clicked, this,
            [this] { ui::showSnackText(this, QString::fromUtf8(kResetUnavailableText)); });
    m_code = addField(QStringLiteral("code"), QStringLiteral("验证码"), QStringLiteral("请输入验证码"), sendCode);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_code));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_newPassword = addField(QStringLiteral("new-password"), QStringLiteral("新密码"), QStringLiteral("请输入新密码"));
    addPasswordToggle(m_newPassword, QChar(0x2022), keyPrefix() + QStringLiteral("-new-password-eye"));
    m_confirmation = addField(QStringLiteral("confirmation"), QStringLiteral("确认密码"), QStringLiteral("请确认密码"));
    addPasswordToggle(m_confirmation, QChar(0x2022), keyPrefix() + QStringLiteral("-confirmation-eye"));
    chainFields({m_phone, m_code, m_newPassword, m_confirmation}, [this] { submitPasswordReset(); });

    addFormSpacing(10);
    m_submit = new GradientButton(QStringLiteral("确认重置"));
    m_submit->setObjectName(keyPrefix() + QStringLiteral("-submit"));
    connect(m_submit, &QPushButton::clicked, this, &ResetPasswordPage::submitPasswordReset);
    addFormWidget(m_submit);
    auto *backToLogin = new QPushButton(QStringLiteral("返回登录"));
    backToLogin->setObjectName(keyPrefix() + QStringLiteral("-back-to-login"));
    ui::setButtonKind(backToLogin, ui::ButtonKind::text);
    connect(backToLogin, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(false); });
    addFormWidget(backToLogin, Qt::AlignHCenter);
}

bool ResetPasswordPage::hideNewPassword() const
{
    return isObscured(m_newPassword);
}

bool ResetPasswordPage::hideConfirmPassword() const
{
    return isObscured(m_confirmation);
}

void ResetPasswordPage::submitPasswordReset()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const auto failure = passwordResetCheckFailure(m_phone->text().trimmed(), m_code->text().trimmed(),
                                                   m_newPassword->text().trimmed(), m_confirmation->text().trimmed());
    ui::showSnackText(this, failure.value_or(QString::fromUtf8(kResetUnavailableText)));
}

}  // namespace kestrin::backend
