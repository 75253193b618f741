#include "app/desktop/update/frame_update_setup.h"

#include "app/desktop/update/restart_install_dialog.h"
#include "app/desktop/update/update_banner.h"
#include "app/desktop/update/update_controller.h"

#include <QPointer>

namespace kestrin::desktop {

UpdateBanner *createUpdateBanner(UpdateController *controller, std::function<void()> beforeQuit, QWidget *parent)
{
    QPointer<UpdateController> target(controller);
    auto banner = std::make_shared<QPointer<UpdateBanner>>();
    auto restart = [target, banner, beforeQuit = std::move(beforeQuit)] {
        if (target && *banner)
            (void)confirmRestartAndInstall(banner->data(), target.data(), beforeQuit);
    };
    auto *view = new UpdateBanner(controller, std::move(restart), parent);
    *banner = view;
    controller->setParent(view);
    (void)controller->start();
    return view;
}

UpdateBanner *frameUpdateSetup(const backend::SessionStore &store, std::function<void()> beforeQuit, QWidget *parent)
{
    return createUpdateBanner(createUpdateController(store, nullptr), std::move(beforeQuit), parent);
}

} // namespace kestrin::desktop
