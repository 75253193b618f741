// Exported entry points of the application library: the host's UI engine calls one of them.
#include "app/frame/startup/app_start.h"
#include "channel/engine.h"

extern "C" __attribute__((visibility("default"))) void kestrin_entry_main(kestrin::channel::Engine *engine)
{
    kestrin::frame::runApplicationMain(engine);
}

extern "C" __attribute__((visibility("default"))) void kestrin_entry_screenshotOverlayMain(kestrin::channel::Engine *engine)
{
    kestrin::frame::runScreenshotOverlayMain(engine);
}
