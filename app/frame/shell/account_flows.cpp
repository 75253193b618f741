#include "app/frame/shell/account_flows.h"

#include "app/backend/session_store.h"
#include "app/frame/shell/app_shell.h"

namespace kestrin::frame {

namespace {

// Holds the store until the request is done, even when the frame and the root go first.
QCoro::Task<> logoutKeepingStore(std::shared_ptr<backend::SessionStore> store)
{
    co_await store->logout();
}

}  // namespace

void runSpaceSwitchFlow(AppShell &shell)
{
    Q_UNUSED(shell);
}

void runLogoutFlow(AppShell &shell)
{
    logoutKeepingStore(shell.sharedStore());
}

}  // namespace kestrin::frame
