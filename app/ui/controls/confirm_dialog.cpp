#include "app/ui/controls/confirm_dialog.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::ui {

namespace {

constexpr int kConfirmDialogRadius = 16;
constexpr int kConfirmDialogMinWidth = 360;
constexpr int kConfirmTitlePixelSize = 18;

}  // namespace

BarrierDialog *destructiveConfirmDialog(QWidget *parent, const ConfirmDialogTexts &texts)
{
    auto *dialog = new BarrierDialog(parent ? parent->window() : nullptr, kConfirmDialogRadius, appTheme().base.card,
                                     OutsideClick::dismisses);
    dialog->setObjectName(texts.viewKey);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(kConfirmDialogMinWidth);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    QLabel *title = plainTextLabel(texts.title, dialog);
    title->setObjectName(texts.viewKey + QStringLiteral("-title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(kConfirmTitlePixelSize);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QLabel *content = plainTextLabel(texts.content, dialog);
    content->setObjectName(texts.viewKey + QStringLiteral("-content"));
    content->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(texts.cancelText, dialog);
    cancel->setObjectName(texts.viewKey + QStringLiteral("-cancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *confirm = new QPushButton(texts.confirmText, dialog);
    confirm->setObjectName(texts.viewKey + QStringLiteral("-confirm"));
    const ColorScheme &scheme = appTheme().scheme;
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                          "border-radius: 8px; padding: 8px 18px; }")
                               .arg(scheme.error.name(), scheme.onError.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addWidget(title);
    column->addWidget(content);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QCoro::Task<bool> confirmDestructive(QWidget *parent, ConfirmDialogTexts texts)
{
    BarrierDialog *dialog = destructiveConfirmDialog(parent, texts);
    dialog->open();
    const int result = co_await dialogEnd(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> confirmLeavingTypedWork(QWidget *parent, QString viewKey, QString content)
{
    if (content.isEmpty())
        content = QStringLiteral("表单中填写的内容尚未保存，离开后将不会保留。确定离开吗？");
    co_return co_await confirmDestructive(parent, {std::move(viewKey), QStringLiteral("放弃填写"), std::move(content),
                                                   QStringLiteral("放弃并离开"), QStringLiteral("继续填写")});
}

}  // namespace kestrin::ui
