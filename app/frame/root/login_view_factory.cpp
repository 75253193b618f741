#include "app/frame/root/login_view_factory.h"

#include "app/backend/agreements/agreement_page.h"
#include "app/backend/app_environment.h"
#include "app/backend/login/login_page.h"
#include "app/frame/root/root_app.h"

#include <QPointer>

namespace kestrin::frame {

namespace {

QCoro::Task<> recordConsent(QPointer<RootApp> root, bool accepted)
{
    if (root)
        co_await root->setPrivacyConsent(accepted);
}

}  // namespace

QWidget *createLoginView(RootApp &root)
{
    QPointer<RootApp> guard = &root;
    return new backend::LoginPage(root.sharedSessionStore(), root.privacyAccepted(),
                                  [guard](bool accepted) { return recordConsent(guard, accepted); },
                                  backend::AppEnvironment::ofBuild());
}

void openAgreementFromRoot(RootApp &root, const QString &type)
{
    backend::showAgreementDialog(&root, type, root.sharedSessionStore());
}

}  // namespace kestrin::frame
