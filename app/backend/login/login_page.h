#pragma once
// The first screen of a user without a session: service address (outside production builds),
// account and password, remembered account, automatic login, the agreement check that records the
// privacy consent, and the ways to registration, password reset and the agreements.

#include "app/backend/app_environment.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace kestrin::backend {

class GradientButton;
class SessionStore;

// Completes when the consent is stored (true) or cleared (false); fails when it cannot be.
using PrivacyConsentHandler = std::function<QCoro::Task<>(bool accepted)>;

class LoginPage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-login-page". privacyAccepted is read once: it is the agreement check's
    // starting value. In production the service address field and "忘记密码?" are left out, and a
    // login mode that cannot be read means single sign-on.
    LoginPage(std::shared_ptr<SessionStore> store, bool privacyAccepted, PrivacyConsentHandler onPrivacyConsentChanged,
              AppEnvironment environment, QWidget *parent = nullptr);
    ~LoginPage() override;

    bool busy() const { return m_busy; }
    bool agreementAccepted() const { return m_agreementAccepted; }
    bool rememberAccount() const;
    bool automaticLogin() const;
    bool passwordObscured() const;
    bool isCompact() const { return m_compact; }
    bool versionFooterShown() const;

    QCoro::Task<> submitLogin();
    // Flips the agreement check, as a tap on the agreement row does.
    void toggleAgreement();

    // Pages pushed over the login form: registration, password reset, agreements.
    void openRegistration();
    void openPasswordReset();
    void openAgreement(const QString &type);
    // The page on top (the login form itself when nothing is pushed).
    QWidget *topPage() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHome();
    QWidget *buildCard();
    QWidget *buildAgreementRow(QWidget *parent);
    void pushPage(QWidget *page);
    void popPage(QWidget *page);
    void applyLayoutForSize();
    void setBusy(bool busy);
    void restoreAccount();
    QCoro::Task<> followAgreementCheck();

    std::shared_ptr<SessionStore> m_store;
    PrivacyConsentHandler m_onPrivacyConsentChanged;
    AppEnvironment m_environment;
    bool m_busy = false;
    bool m_agreementAccepted;
    bool m_compact = false;
    bool m_consentPending = false;

    QStackedLayout *m_pages;
    QWidget *m_home;
    QWidget *m_card;
    QVBoxLayout *m_cardLayout;
    QLabel *m_brand;
    QLineEdit *m_serviceAddress = nullptr;
    QLineEdit *m_account;
    QLineEdit *m_password;
    QCheckBox *m_remember;
    QCheckBox *m_autoLogin;
    GradientButton *m_submit;
    QCheckBox *m_agreementCheck;
    QLabel *m_versionFooter;
};

}  // namespace kestrin::backend
