// The frame's two account flows, started from the sidebar, the mine page and the workbench.
#pragma once

namespace kestrin::frame {

class AppShell;

// Switching the current space. The space picker comes with the spaces feature; until then
// there is nothing to choose from here.
void runSpaceSwitchFlow(AppShell &shell);
// Signing out: ends the session through the store; the root then shows the login page.
void runLogoutFlow(AppShell &shell);

}  // namespace kestrin::frame
