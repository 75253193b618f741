// The message section's page: the message centre, built once with the frame's inputs and kept for
// the frame's whole life; its badge total becomes the frame's unread count (sidebar and tray).
#pragma once

#include "app/message_centre/message_centre_state.h"

class QWidget;

namespace kestrin::frame {

class AppShell;

// The session of the frame's store as the message centre takes it.
message_centre::CentreSession centreSessionOf(const AppShell &shell);

// The MessageCentrePage (view key "message-centre-page"; its state "message-centre-state").
// Conversations opened in the narrow layout ("message-pushed-conversation"), compact notice
// details ("mobile-notice-detail-page") and the compact approval page of a notice's workflow link
// ("mobile-approval-centre") are pushed on the frame's full-window stack.
QWidget *buildMessageSectionPage(AppShell &shell);

}  // namespace kestrin::frame
