#pragma once
// The contact profile of the desktop contacts pane: the header card (avatar, name, subtitle,
// relation chip, "发消息"), the details card (label and value rows), and the loading and error
// cards; plus the profile's rows in their fixed order.

#include "app/message_centre/centre_view_records.h"
#include "app/messaging/centre_records.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kestrin::messaging {
class ImAvatar;
}

namespace kestrin::message_centre {

struct ProfileFieldRow {
    QString label;
    QString value;

    bool operator==(const ProfileFieldRow &) const = default;
};

// 账号, 性别, 手机, 邮箱, 当前身份, 部门, 职位 — each only with a non-blank value.
QList<ProfileFieldRow> profileFieldRows(const std::optional<messaging::ImUserProfile> &profile);
// The rows a details card shows: the profile's rows, or "身份" when there are none, then "备注".
QList<ProfileFieldRow> profileDetailRows(const QList<ProfileFieldRow> &rows, const QString &identity,
                                         const std::optional<QString> &remark);

class ContactProfileHeaderCard : public QWidget {
    Q_OBJECT
public:
    ContactProfileHeaderCard(const ContactCard &contact, const std::optional<messaging::ImUserProfile> &profile,
                             bool isFriend, std::function<void()> sendMessage, QWidget *parent = nullptr);
    QString shownName() const;
    QString relationText() const;

private:
    QLabel *m_name;
    QLabel *m_relation;
};

class ContactProfileDetailsCard : public QWidget {
    Q_OBJECT
public:
    ContactProfileDetailsCard(const QList<ProfileFieldRow> &rows, const QString &identity,
                              const std::optional<QString> &remark, QWidget *parent = nullptr);
    const QList<ProfileFieldRow> &rows() const { return m_rows; }

private:
    QList<ProfileFieldRow> m_rows;
};

// A progress ring above "正在加载联系人资料...".
QWidget *contactProfileLoadingCard(QWidget *parent);

// An error icon, the message in red and "重试".
class ContactProfileErrorCard : public QWidget {
    Q_OBJECT
public:
    ContactProfileErrorCard(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
};

}  // namespace kestrin::message_centre
