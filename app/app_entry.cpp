// Exported entry points of the application library.
#include "channel/engine.h"

extern "C" __attribute__((visibility("default"))) void kestrin_entry_main(kestrin::channel::Engine *) {}
extern "C" __attribute__((visibility("default"))) void kestrin_entry_screenshotOverlayMain(kestrin::channel::Engine *) {}
