#include "app/backend/login/login_view_factory.h"

#include "app/backend/agreements/agreement_page.h"
#include "app/backend/login/login_page.h"
#include "app/frame/root/root_app.h"

#include <QPointer>

namespace kestrin::backend {

namespace {

QCoro::Task<> recordConsent(QPointer<frame::RootApp> root, bool accepted)
{
    if (root)
        co_await root->setPrivacyConsent(accepted);
}

}  // namespace

QWidget *createLoginView(frame::RootApp &root)
{
    QPointer<frame::RootApp> guard = &root;
    return new LoginPage(root.sharedSessionStore(), root.privacyAccepted(),
                         [guard](bool accepted) { return recordConsent(guard, accepted); }, AppEnvironment::ofBuild());
}

void openAgreementFromRoot(frame::RootApp &root, const QString &type)
{
    showAgreementDialog(&root, type, root.sharedSessionStore());
}

}  // namespace kestrin::backend
