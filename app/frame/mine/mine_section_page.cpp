#include "app/frame/mine/mine_section_page.h"

#include "app/backend/session_store.h"
#include "app/frame/mine/me_page.h"
#include "app/frame/notification_settings/notification_settings_page.h"
#include "app/frame/shell/app_shell.h"
#include "app/backend/space_display.h"

#include <QPointer>

namespace kestrin::frame {

QWidget *buildMineSectionPage(AppShell &shell)
{
    QPointer<AppShell> frame = &shell;
    auto call = [frame](void (AppShell::*operation)()) {
        return [frame, operation] {
            if (frame)
                (frame->*operation)();
        };
    };
    MePageActions actions;
    actions.switchSpace = call(&AppShell::chooseAndSwitchSpace);
    actions.chronicle = call(&AppShell::openChronicle);
    actions.myPayroll = call(&AppShell::openMyPayroll);
    actions.logout = call(&AppShell::confirmLogout);
    actions.notificationSettings = [frame] {
        if (frame)
            frame->showFramePanelDialog(new NotificationSettingsPage);
    };
    const backend::SessionStore &store = shell.store();
    auto *page = new MePage(store.user().value_or(backend::SignedInUser{}), currentSpaceName(store), std::move(actions));
    QPointer<MePage> guard = page;
    QObject::connect(&store, &backend::SessionStore::changed, page, [frame, guard] {
        if (!frame || !guard)
            return;
        const backend::SessionStore &current = frame->store();
        if (current.user())
            guard->setUser(*current.user(), currentSpaceName(current));
    });
    return page;
}

}  // namespace kestrin::frame
