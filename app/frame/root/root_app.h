// The root application object: owns the session store and decides what the window shows — a
// loading page while the saved session is restored, the login page without a signed-in user,
// the signed-in frame with one. It also asks for the privacy consent once and keeps the
// messaging session in step with the store.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kestrin::backend {
class SecureStorage;
class SessionStore;
}  // namespace kestrin::backend

namespace kestrin::frame {

class PrivacyConsentDialog;
class RootApp;

struct RootAppConfig {
    // Where the automatic-login record lives; the platform's secure storage by default.
    std::function<std::shared_ptr<backend::SecureStorage>()> secureStorage;
    // The login view; the login page on the root's session store by default.
    std::function<QWidget *(RootApp &root)> loginView;
    // The signed-in frame for the store; AppShell by default.
    std::function<QWidget *(std::shared_ptr<backend::SessionStore> store)> shellView;
    // Opens the agreement page ("service" or "privacy") above the consent dialog; a modal agreement page by default.
    std::function<void(RootApp &root, const QString &type)> openAgreement;
};

// Fills the empty entries of config with the defaults above.
RootAppConfig withRootAppDefaults(RootAppConfig config);

class RootApp : public QWidget {
    Q_OBJECT
public:
    // View key "desktop-root-app".
    explicit RootApp(RootAppConfig config = {}, QWidget *parent = nullptr);
    ~RootApp() override;

    backend::SessionStore &sessionStore() const { return *m_store; }
    std::shared_ptr<backend::SessionStore> sharedSessionStore() const { return m_store; }
    bool isReady() const { return m_ready; }
    bool privacyAccepted() const { return m_privacyAccepted; }
    bool consentDialogShown() const { return m_consentDialogShown; }
    // The view the root shows now: loading page, login view or signed-in frame.
    QWidget *currentView() const { return m_view; }

    // Records (or clears) the consent and, while the root exists, takes the new flag over and
    // starts the messaging session when accepted. A preferences failure propagates.
    QCoro::Task<> setPrivacyConsent(bool accepted);
    // Starts the messaging session for the current session data; does not wait.
    void syncMessagingSession();

Q_SIGNALS:
    void privacyAcceptedChanged(bool accepted);
    void readyChanged();
    void currentViewChanged(QWidget *view);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> restoreSessionAtStart();
    QCoro::Task<> showPrivacyConsentDialog();
    void requestConsentDialog();
    void rebuild();
    void setView(QWidget *view);
    void dropView(QPointer<QWidget> &view);

    RootAppConfig m_config;
    std::shared_ptr<backend::SessionStore> m_store;
    bool m_ready = false;
    bool m_privacyAccepted = false;
    bool m_consentDialogShown = false;
    bool m_consentDialogPending = false;
    QWidget *m_view = nullptr;
    QPointer<QWidget> m_loadingView;
    QPointer<QWidget> m_loginView;
    QPointer<QWidget> m_shellView;
    QPointer<PrivacyConsentDialog> m_consentDialog;
    QMetaObject::Connection m_lifecycleConnection;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_rebuildConnection;
};

}  // namespace kestrin::frame
