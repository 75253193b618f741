#pragma once
// The right side of the desktop contacts pane: "请选择联系人查看资料" without a selection, else the
// selected contact's header card and, below it, the loading card, the error card with "重试" or the
// details card with "删除好友" for a friend. Rebuilt only when the selection or its profile changes.

#include "app/message_centre/centre_view_records.h"
#include "app/messaging/centre_records.h"

#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;

namespace kestrin::message_centre {

class MessageCentreState;

class ContactDetailPane : public QWidget {
    Q_OBJECT
public:
    explicit ContactDetailPane(MessageCentreState *state, QWidget *parent = nullptr);
    // The shown content: the placeholder ("desktop-contact-empty-state") or the profile column
    // ("desktop-contact-detail-pane").
    QWidget *shownView() const;

private:
    struct Shown {
        std::optional<ContactCard> contact;
        bool hasProfile = false;
        QString profileName;
        bool loading = false;
        std::optional<QString> error;
        QString scope;
        bool isFriend = false;
        qint64 counter = 0;
        bool operator==(const Shown &) const = default;
    };
    void sync();
    QWidget *buildProfileColumn();

    MessageCentreState *m_state;
    QStackedWidget *m_stack;
    QWidget *m_placeholder;
    QScrollArea *m_scroll;
    std::optional<Shown> m_shown;
};

}  // namespace kestrin::message_centre
