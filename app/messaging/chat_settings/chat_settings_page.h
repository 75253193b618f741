#pragma once
// The settings page of a direct chat ("聊天信息"): the partner's profile card, which opens the
// contact profile page, and the entries to start a group with the partner and pin the chat. It
// lives in a page stack (the desktop dialog's own or the compact navigator) and pushes onto it.

#include "app/messaging/chat_settings/chat_settings_state.h"
#include "app/messaging/chat_settings/chat_settings_parts.h"

#include <QCoroTask>
#include <QVariant>
#include <QWidget>

namespace kestrin::messaging {

class ChatSettingsEntry;
class ChatSettingsSwitchEntry;
class SettingsIdentityCard;

class ChatSettingsPage : public QWidget {
    Q_OBJECT
public:
    ChatSettingsPage(ChatSettingsInputs inputs, SettingsPageLeading leading, QWidget *parent = nullptr);

    ChatSettingsPageState &state() { return *m_state; }

    // Pushes the contact profile page with what the settings page knows now and waits for it.
    QCoro::Task<> openContactProfilePage();
    // Pushes the history search; a message picked there ends this page with that message.
    QCoro::Task<> pickMessageFromHistory();
    // Pushes the chat's files with the messages the conversation page holds and waits for it.
    QCoro::Task<> openChatFilesPage();

Q_SIGNALS:
    // The page is done: an invalid value when the user closed it, else the picked ChatMessage.
    void finished(const QVariant &result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    ChatSettingsPageState *m_state;
    SettingsIdentityCard *m_profileCard = nullptr;
    ChatSettingsSwitchEntry *m_pin = nullptr;
};

}  // namespace kestrin::messaging
