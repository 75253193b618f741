#pragma once
// The compact contacts tab's profile card: the contact's avatar and name, the profile's rows, the
// remark, "发消息" and, for a friend, "删除好友". It closes with {"action": "chat"} or
// {"action": "deleteFriend"} with the user id and name, and the centre acts on that.

#include "app/message_centre/centre_view_records.h"
#include "app/messaging/centre_records.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace kestrin::ui {
class CenteredDialog;
}

namespace kestrin::message_centre {

class MessageCentreState;

QWidget *buildContactProfileCard(ui::CenteredDialog *dialog, const ContactCard &contact,
                                 const std::optional<messaging::ImUserProfile> &profile, bool isFriend);

QCoro::Task<> showContactProfileCard(MessageCentreState &state, QWidget *context, ContactCard contact, QString scope,
                                     bool isFriend);

// The chooser of the compose action (view key "new-conversation-chooser"): "group" or "friend".
QWidget *buildNewConversationChooser(ui::CenteredDialog *dialog);

}  // namespace kestrin::message_centre
