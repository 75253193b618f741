#include "app/frame/spaces/logout_confirm_dialog.h"

#include "app/ui/controls/dialog_end.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::frame {

LogoutConfirmDialog::LogoutConfirmDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("desktop-logout-dialog"));
    setWindowTitle(QStringLiteral("退出登录"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("退出登录"), this);
    applyTextStyle(title, ui::TextRole::titleLarge);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("确定要退出当前账号吗？"), this);
    text->setObjectName(QStringLiteral("desktop-logout-dialog-text"));
    applyTextStyle(text, ui::TextRole::bodyMedium);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("desktop-logout-cancel"));
    setButtonKind(cancel, ui::ButtonKind::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *confirm = new QPushButton(QStringLiteral("退出"), this);
    confirm->setObjectName(QStringLiteral("desktop-logout-confirm"));
    setButtonKind(confirm, ui::ButtonKind::filled);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    setMinimumWidth(360);
}

QCoro::Task<bool> confirmLogoutDialog(QWidget *parent)
{
    QPointer<LogoutConfirmDialog> dialog = new LogoutConfirmDialog(parent ? parent->window() : nullptr);
    // Deleted here rather than on close: the awaited signal is delivered queued to the dialog.
    dialog->open();
    const int result = co_await ui::dialogEnd(dialog.data());
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

}  // namespace kestrin::frame
