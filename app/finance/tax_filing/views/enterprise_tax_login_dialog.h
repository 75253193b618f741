// The enterprise tax login dialog: the account's login state and tiles, then the cached login's
// "完成", or the SMS code and QR code logins. A click outside does not close it.
#pragma once

#include "app/finance/tax_filing/enterprise_tax_login_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace kestrin::finance::tax_filing {

// Key "desktop-tax-account-auth-dialog": the status panel "desktop-tax-login-status" (title
// "-status-title", text "-status-text", button "desktop-tax-login-recheck"), the account selector
// "desktop-tax-login-account", the tiles, the login panel "desktop-tax-login-panel" with
// "desktop-tax-login-done", the methods "desktop-tax-login-method-sms" / "-qrcode", the code field
// "desktop-tax-login-code", "desktop-tax-login-send", "desktop-tax-login-submit", the QR box
// "desktop-tax-login-qr" (image "desktop-tax-login-qr-image", "desktop-tax-login-qr-fetch"),
// "desktop-tax-login-qr-renew", "desktop-tax-login-qr-check", the close button
// "desktop-tax-login-close".
class EnterpriseTaxLoginView : public QWidget, private EnterpriseTaxLoginPrompts
{
    Q_OBJECT
public:
    EnterpriseTaxLoginView(EnterpriseTaxLoginInputs inputs, FilingFollowUpSchedule schedule, QWidget *parent = nullptr);
    ~EnterpriseTaxLoginView() override;

    EnterpriseTaxLoginState *state() const { return m_state.get(); }

Q_SIGNALS:
    void finished(bool loggedIn);

private:
    void closeLogin(bool loggedIn) override;
    void scheduleRender();
    void render();
    QWidget *statusPanel();
    QWidget *accountPanel();
    QWidget *loginPanel();

    std::unique_ptr<EnterpriseTaxLoginState> m_state;
    QVBoxLayout *m_body;
    QPointer<QWidget> m_content;
    QLineEdit *m_code = nullptr;
    class QTimer *m_renderTimer = nullptr;
};

QCoro::Task<bool> showEnterpriseTaxLoginDialog(QWidget *context, EnterpriseTaxLoginInputs inputs, FilingFollowUpSchedule schedule);

}  // namespace kestrin::finance::tax_filing
