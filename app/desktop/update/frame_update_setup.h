#pragma once
// The signed-in frame's part of the update client: one controller per frame, shown by one banner
// whose "立即重启更新" runs the restart handler.

#include <QString>

#include <functional>

class QWidget;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::desktop {

class UpdateBanner;
class UpdateController;

// Wraps the controller in a banner that owns it (destroying the banner disposes the controller),
// attaches the restart handler (confirmRestartAndInstall over the banner's window; beforeQuit runs
// once the updater has started, just before the host is asked to quit), and runs the controller's
// start step without waiting for it.
UpdateBanner *createUpdateBanner(UpdateController *controller, std::function<void()> beforeQuit,
                                 QWidget *parent = nullptr);

// createUpdateBanner over createUpdateController(store). The frame calls this once when the
// signed-in frame starts, places the banner above the section pages, and passes as beforeQuit the
// messaging disconnect without sign-out.
UpdateBanner *frameUpdateSetup(const backend::SessionStore &store, std::function<void()> beforeQuit,
                               QWidget *parent = nullptr);

} // namespace kestrin::desktop
