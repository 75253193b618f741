#pragma once
// The mine section's page as the signed-in frame shows it: the mine page on the frame's session,
// wired to the frame's operations and kept up to date when the session changes.

class QWidget;

namespace kestrin::frame {

class AppShell;

// A MePage for the shell's store (the frame shows the mine section only while a user is signed
// in). Its actions call the shell's chooseAndSwitchSpace, showFramePanelDialog with the
// notification settings page, openChronicle, openMyPayroll and confirmLogout.
QWidget *buildMineSectionPage(AppShell &shell);

}  // namespace kestrin::frame
