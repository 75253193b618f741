#include "app/frame/root/root_app.h"

#include "app/backend/api_exception.h"
#include "app/backend/app_errors.h"
#include "app/frame/root/login_view_factory.h"
#include "app/backend/secure_storage.h"
#include "app/backend/session_store.h"
#include "app/desktop/desktop_integration.h"
#include "app/ui/controls/after_first_paint.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/state_views.h"
#include "app/frame/root/privacy_consent.h"
#include "app/frame/root/privacy_consent_dialog.h"
#include "app/frame/shell/app_shell.h"
#include "app/ui/theme/theme.h"
#include "app/messaging/im_connection_service.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::frame {

using messaging::ImConnectionService;

namespace {

// The store whose handler sits in the process-wide session-expiry slot.
const backend::SessionStore *g_expiryHandlerStore = nullptr;

QCoro::Task<> handleExpiry(std::weak_ptr<backend::SessionStore> weak)
{
    if (auto store = weak.lock())
        co_await store->handleAuthExpired();
}

QCoro::Task<> syncMessaging(std::shared_ptr<backend::SessionStore> store)
{
    try {
        co_await ImConnectionService::instance().syncSession(*store);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("syncSession failed: ") + backend::errorTextForm(std::current_exception());
    }
}

}  // namespace

RootAppConfig withRootAppDefaults(RootAppConfig config)
{
    if (!config.secureStorage)
        config.secureStorage = [] { return backend::createPlatformSecureStorage(); };
    if (!config.loginView)
        config.loginView = createLoginView;
    if (!config.openAgreement)
        config.openAgreement = openAgreementFromRoot;
    if (!config.shellView)
        config.shellView = [](std::shared_ptr<backend::SessionStore> store) -> QWidget * {
            return new AppShell(std::move(store));
        };
    return config;
}

RootApp::RootApp(RootAppConfig config, QWidget *parent)
    : QWidget(parent), m_config(withRootAppDefaults(std::move(config)))
{
    setObjectName(QStringLiteral("desktop-root-app"));
    setWindowTitle(QStringLiteral("Kestrin"));
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Set-up, in this order.
    m_lifecycleConnection = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                    [](Qt::ApplicationState state) {
                                        ImConnectionService::instance().handleAppLifecycleChange(state);
                                    });
    m_store = std::make_shared<backend::SessionStore>(m_config.secureStorage());
    std::weak_ptr<backend::SessionStore> weakStore = m_store;
    backend::setAuthExpiredHandler([weakStore] { return handleExpiry(weakStore); });
    g_expiryHandlerStore = m_store.get();
    m_storeConnection = connect(m_store.get(), &backend::SessionStore::changed, this, &RootApp::syncMessagingSession);
    m_rebuildConnection = connect(m_store.get(), &backend::SessionStore::changed, this, &RootApp::rebuild);

    rebuild();
    // The loading page is the first frame; the restore (preferences, secure storage, the login
    // page) runs behind it.
    ui::runAfterFirstPaint(this, [this] { restoreSessionAtStart(); });
}

RootApp::~RootApp()
{
    if (m_consentDialog)
        m_consentDialog->reject();
    // Release, in this order.
    disconnect(m_lifecycleConnection);
    disconnect(m_storeConnection);
    disconnect(m_rebuildConnection);
    // The views go before the store they show.
    delete m_shellView.data();
    delete m_loginView.data();
    delete m_loadingView.data();
    ImConnectionService::instance().disconnectIm(true);
    if (g_expiryHandlerStore == m_store.get()) {
        backend::clearAuthExpiredHandler();
        g_expiryHandlerStore = nullptr;
    }
    m_store.reset();
}

QCoro::Task<> RootApp::restoreSessionAtStart()
{
    QPointer<RootApp> self = this;
    std::shared_ptr<backend::SessionStore> store = m_store;
    const bool accepted = isPrivacyAccepted();
    // Without the consent nothing is restored and no request is made.
    if (accepted) {
        try {
            co_await store->restoreAutomaticLogin();
        } catch (...) {
            // The store reports its own failures; whatever is left, the user signs in again.
            qDebug().noquote() << QStringLiteral("automatic login restore failed: ") +
                                      backend::errorTextForm(std::current_exception());
        }
    }
    if (!self)
        co_return;
    m_privacyAccepted = accepted;
    m_ready = true;
    Q_EMIT privacyAcceptedChanged(accepted);
    Q_EMIT readyChanged();
    rebuild();
    if (accepted)
        syncMessagingSession();
    else
        requestConsentDialog();
}

void RootApp::requestConsentDialog()
{
    // After the next frame, once the root is on screen.
    m_consentDialogPending = true;
    if (!isVisible())
        return;  // showEvent picks it up
    QPointer<RootApp> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_consentDialogPending) {
            self->m_consentDialogPending = false;
            self->showPrivacyConsentDialog();
        }
    });
}

void RootApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    window()->setWindowTitle(QStringLiteral("Kestrin"));
    if (m_consentDialogPending)
        requestConsentDialog();
}

QCoro::Task<> RootApp::showPrivacyConsentDialog()
{
    if (m_privacyAccepted || m_consentDialogShown)
        co_return;
    m_consentDialogShown = true;
    QPointer<RootApp> self = this;
    auto *dialog = new PrivacyConsentDialog(
        [self](const QString &type) {
            if (self && self->m_config.openAgreement)
                self->m_config.openAgreement(*self, type);
        },
        this);
    // Deleted after its answer arrived: with delete-on-close the queued answer would be lost.
    m_consentDialog = dialog;
    dialog->adjustSize();
    const QRect area = window()->geometry();
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->open();
    const int result = co_await ui::dialogEnd(dialog);
    if (self && m_consentDialog)
        m_consentDialog->deleteLater();
    // Declining changes nothing; the dialog is not offered again in this run.
    if (!self || result != QDialog::Accepted)
        co_return;
    try {
        co_await setPrivacyConsent(true);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("privacy consent could not be stored: ") +
                                    backend::errorTextForm(std::current_exception());
    }
}

QCoro::Task<> RootApp::setPrivacyConsent(bool accepted)
{
    if (accepted)
        recordPrivacyConsent();
    else
        clearPrivacyConsent();
    if (m_privacyAccepted != accepted) {
        m_privacyAccepted = accepted;
        Q_EMIT privacyAcceptedChanged(accepted);
    }
    rebuild();
    if (accepted)
        syncMessagingSession();
    co_return;
}

void RootApp::syncMessagingSession()
{
    syncMessaging(m_store);
}

void RootApp::rebuild()
{
    if (!m_ready) {
        if (!m_loadingView) {
            m_loadingView = new ui::LoadingStateView(QString(), this);
            m_loadingView->setObjectName(QStringLiteral("desktop-root-loading"));
        }
        setView(m_loadingView);
        return;
    }
    dropView(m_loadingView);
    if (m_store->user()) {
        if (!m_shellView)
            m_shellView = m_config.shellView(m_store);
        dropView(m_loginView);
        setView(m_shellView);
    } else {
        if (!m_loginView)
            m_loginView = m_config.loginView(*this);
        // A notification of the session that ends must not open anything in the next one.
        if (m_shellView)
            desktop::DesktopIntegration::instance().forgetNotificationTap();
        dropView(m_shellView);
        setView(m_loginView);
    }
}

void RootApp::setView(QWidget *view)
{
    if (view == m_view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    if (layout()->indexOf(view) < 0)
        layout()->addWidget(view);
    if (m_view)
        m_view->hide();
    view->show();
    m_view = view;
    Q_EMIT currentViewChanged(view);
}

void RootApp::dropView(QPointer<QWidget> &view)
{
    if (!view)
        return;
    if (m_view == view)
        m_view = nullptr;
    view->hide();
    layout()->removeWidget(view);
    // Later: the view may be the sender of the signal that led here.
    view->deleteLater();
    view.clear();
}

}  // namespace kestrin::frame
