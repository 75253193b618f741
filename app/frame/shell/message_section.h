// The message section's page: it owns the message centre's state for the frame's whole life, feeds
// it the session and writes its badge total into the frame's unread count (sidebar and tray).
#pragma once

#include "app/message_centre/message_centre_state.h"

class QWidget;

namespace kestrin::frame {

class AppShell;

// The session of the frame's store as the message centre takes it.
message_centre::CentreSession centreSessionOf(const AppShell &shell);

// The page, with its MessageCentreState as a child (view key "message-centre-state").
QWidget *buildMessageSectionPage(AppShell &shell, QWidget *page);

}  // namespace kestrin::frame
