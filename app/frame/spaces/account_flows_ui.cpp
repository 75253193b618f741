#include "app/frame/spaces/account_flows_ui.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/backend/session_store.h"
#include "app/ui/controls/snack_bar.h"
#include "app/frame/spaces/logout_confirm_dialog.h"
#include "app/frame/spaces/space_picker_dialog.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::frame {

QCoro::Task<> chooseAndSwitchSpace(QWidget *frame, std::shared_ptr<backend::SessionStore> store,
                                   std::function<void()> closeSubpage, std::function<QCoro::Task<bool>()> mayLeavePages)
{
    QPointer<QWidget> guard = frame;
    const QList<backend::UserSpace> candidates = spaceSwitchCandidates(store->spaces());
    const auto &user = store->user();
    const QString currentId = user ? user->currentOrgId : QString();
    const QString userName = user ? user->name.trimmed() : QString();
    if (candidates.isEmpty()) {
        ui::showSnackText(frame, QStringLiteral("当前没有可切换的空间"));
        co_return;
    }
    const std::optional<QString> chosen = co_await pickSpace(frame, candidates, currentId, userName);
    if (!guard || !chosen || *chosen == currentId)
        co_return;
    if (mayLeavePages) {
        // A page may wait for its save first, in sight, and ask about typed edits.
        const bool mayLeave = co_await mayLeavePages();
        const auto &now = store->user();
        if (!guard || !mayLeave || !now || now->currentOrgId == *chosen)
            co_return;
    }
    if (closeSubpage)
        closeSubpage();
    std::exception_ptr failure;
    try {
        co_await store->switchSpace(*chosen);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && guard)
        ui::showSnackFailure(guard, backend::isAnswerLost(failure)
                                        ? backend::kSpaceSwitchUnknownText
                                        : QStringLiteral("空间切换失败：") + backend::errorTextForm(failure));
}

QCoro::Task<> confirmLogout(QWidget *frame, std::shared_ptr<backend::SessionStore> store)
{
    if (!co_await confirmLogoutDialog(frame))
        co_return;
    co_await store->logout();
}

}  // namespace kestrin::frame
