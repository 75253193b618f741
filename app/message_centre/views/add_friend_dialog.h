#pragma once
// The add-friend dialog: search a user by the exact phone number, then send a friend request with
// an optional remark, or start a direct chat with a friend or a member of the current enterprise.
// It closes with {"action": "applied"} after a sent request, or {"action": "chat", "userId",
// "name", "scopeType"}; a click outside closes it without a result.

#include "app/message_centre/centre_view_records.h"
#include "app/messaging/centre_records.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrin::ui {
class CenteredDialog;
}

namespace kestrin::messaging {
class ImAvatar;
}

namespace kestrin::message_centre {

class MessageCentreState;

// Whether a user id belongs to any department of the address book.
bool isEnterpriseMember(const QList<ContactGroupView> &groups, qint64 userId);
QString addFriendRelationLabel(const QString &relationStatus, bool isMember);
QString addFriendButtonLabel(const QString &relationStatus, bool isMember, bool submitting);
bool canSendFriendRequest(const std::optional<messaging::FriendSearchResult> &result, bool isMember);

class AddFriendDialogBody : public QWidget {
    Q_OBJECT
public:
    AddFriendDialogBody(MessageCentreState *state, ui::CenteredDialog *dialog);

    QLineEdit *phoneField() const { return m_phone; }
    QPushButton *searchButton() const { return m_search; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *hintLabel() const { return m_hint; }
    QWidget *resultCard() const { return m_card; }
    QLineEdit *remarkField() const { return m_remark; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *chatButton() const { return m_chat; }
    QLabel *relationChip() const { return m_chip; }

    QCoro::Task<> runPhoneSearch();
    QCoro::Task<> submitFriendRequest();

private:
    bool isMember() const;
    void render();

    QPointer<MessageCentreState> m_state;
    ui::CenteredDialog *m_dialog;
    std::optional<messaging::FriendSearchResult> m_result;
    bool m_searching = false;
    bool m_submitting = false;
    std::optional<QString> m_messageText;
    bool m_messageIsError = false;

    QLineEdit *m_phone;
    QPushButton *m_search;
    QLabel *m_message;
    QLabel *m_hint;
    QWidget *m_card;
    messaging::ImAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_chip;
    QLabel *m_info;
    QLineEdit *m_remark;
    QLabel *m_memberNote;
    QPushButton *m_send;
    QPushButton *m_chat;
};

}  // namespace kestrin::message_centre
