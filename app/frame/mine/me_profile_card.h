#pragma once
// The profile card of the mine page: who is signed in (avatar, name, badge, role, account) and the
// current space with "切换空间". Its two parts stand side by side from 720 pixels of card width.

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;

namespace kestrin::backend {
struct SignedInUser;
class UserAvatar;
}

namespace kestrin::frame {

// "个人账号" in a personal space; else the role names joined by "、"; else the role's name.
QString meRoleLabel(const backend::SignedInUser &user);

class MeProfileCard : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-me-profile-card".
    explicit MeProfileCard(QWidget *parent = nullptr);

    void setUser(const backend::SignedInUser &user, const QString &spaceName);
    bool isSideBySide() const { return m_sideBySide; }

Q_SIGNALS:
    void switchSpaceRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool sideBySide);

    bool m_sideBySide = true;
    QBoxLayout *m_parts;
    QWidget *m_divider;
    backend::UserAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_role;
    QLabel *m_account;
    QLabel *m_spaceName;
};

}  // namespace kestrin::frame
