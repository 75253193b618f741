#pragma once
// The read-only profile of a chat partner, as the chat settings page had it when it opened this
// page: a header card and the sections that have something to show.

#include "app/messaging/centre_records.h"
#include "app/messaging/conversation_entry.h"
#include "app/messaging/views/profile_field_list.h"

#include <QWidget>

#include <optional>

namespace kestrin::messaging {

struct ContactProfileSection {
    QString title;
    QList<ProfileField> rows;
};

// "基础信息", "联系方式", "当前工作身份" and "个性资料" with their rows whose trimmed value is not
// empty; sections without a row are left out (all of them for no profile).
QList<ContactProfileSection> contactProfileSections(const std::optional<ImUserProfile> &profile);

struct ContactProfileSnapshot {
    ConversationEntry conversation;
    QString avatarInitial;
    std::optional<ImUserProfile> profile;
    bool profileLoading = false;
    std::optional<QString> profileError;
};

class ContactProfilePage : public QWidget {
    Q_OBJECT
public:
    explicit ContactProfilePage(ContactProfileSnapshot snapshot, QWidget *parent = nullptr);

Q_SIGNALS:
    void backRequested();
};

}  // namespace kestrin::messaging
