// What the application library's two entry points do.
#pragma once

namespace kestrin::channel {
class Engine;
}

namespace kestrin::frame {

struct RootAppConfig;

// Chinese texts for the toolkit's own controls, the zh_CN locale and the theme; once per process.
void prepareUiBinding();

// The client's start: update hand-off check (ends the process when the updater took over),
// databases folder, desktop channel, media cache trim, then the root view.
void runApplicationMain(channel::Engine *engine);
// Same start with a root configuration of the caller's (tests give their own secure storage).
void runApplicationMain(channel::Engine *engine, const RootAppConfig &config);

// The overlay engine's start: UI binding and the overlay's root view, nothing else.
void runScreenshotOverlayMain(channel::Engine *engine);

}  // namespace kestrin::frame
