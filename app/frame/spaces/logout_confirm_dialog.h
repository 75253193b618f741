#pragma once
// The confirmation "退出登录" before signing out.

#include <QCoroTask>
#include <QDialog>

namespace kestrin::frame {

class LogoutConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    // View key "desktop-logout-dialog"; buttons "desktop-logout-cancel" ("取消", false) and
    // "desktop-logout-confirm" ("退出", true).
    explicit LogoutConfirmDialog(QWidget *parent = nullptr);
};

// True only when "退出" was pressed; cancel, Escape or closing give false.
QCoro::Task<bool> confirmLogoutDialog(QWidget *parent);

}  // namespace kestrin::frame
