/*
 * Puts the payroll page's questions and notices on screen through the shared controls. Both
 * questions are coroutines: they open a dialog, suspend on dialogEnd and turn the done code into
 * an answer once the dialog ends. The leave prompt has a third outcome, so it builds its own
 * buttons with their own codes, while the notice is shown without waiting for anything.
 */
#include "app/finance/payroll/views/payroll_dialogs.h"

#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

constexpr int kPayrollMessageWidth = 360;
constexpr int kPayrollMessageLines = 3;
constexpr int kLeaveDialogRadius = 16;
constexpr int kLeaveDialogWidth = 420;

// Done codes of the leave prompt beyond Rejected (cancel) and Accepted (save).
constexpr int kLeaveDiscarded = 2;

}  // namespace

QCoro::Task<bool> askPayrollConfirmation(QWidget *parent, PayrollConfirmation question)
{
    using namespace kestrin::ui;
    const QString key = QString::fromLatin1(kPayrollConfirmDialogKey);
    QPointer<BarrierDialog> dialog =
        destructiveConfirmDialog(parent, ConfirmDialogTexts{key, question.title, question.text, question.confirmLabel});
    // The shared dialog comes styled for a destructive action. A harmless question finds the
    // confirm button by its object name, key plus "-confirm", and drops its own style sheet before
    // the filled kind is applied.
    if (!question.danger) {
        auto *confirm = dialog->findChild<QPushButton *>(key + QStringLiteral("-confirm"));
        confirm->setStyleSheet(QString());
        setButtonKind(confirm, ButtonKind::filled);
    }
    dialog->open();
    const int result = co_await dialogEnd(dialog.data());
    // Any code other than Accepted counts as no.
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<DesktopPayrollLeaveAction>> askPayrollLeave(QWidget *parent, QString text, bool saveEnabled)
{
    using namespace kestrin::ui;
    const QString key = QString::fromLatin1(kPayrollUnsavedDialogKey);
    // Attached to the top-level window rather than to the page widget; a null parent gives a
    // dialog without one.
    QPointer<BarrierDialog> dialog = new BarrierDialog(parent ? parent->window() : nullptr, kLeaveDialogRadius,
                                                       appTheme().base.card, OutsideClick::ignored);
    dialog->setObjectName(key);
    dialog->setFixedWidth(kLeaveDialogWidth);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    QLabel *title = plainTextLabel(QStringLiteral("工资数据尚未保存"), dialog);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QLabel *content = plainTextLabel(text, dialog);
    content->setObjectName(key + QStringLiteral("-content"));
    content->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto addButton = [&](const char *label, const char *suffix, ButtonKind kind, int code) {
        auto *button = new QPushButton(QString::fromUtf8(label), dialog);
        button->setObjectName(key + QLatin1Char('-') + QString::fromLatin1(suffix));
        setButtonKind(button, kind);
        // The click handler copies dialog and code, because the parameters of addButton are gone
        // by the time of a click.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, code] { dialog->done(code); });
        buttons->addWidget(button);
        return button;
    };
    addButton("取消", "cancel", ButtonKind::text, QDialog::Rejected);
    addButton("放弃修改", "discard", ButtonKind::outlined, kLeaveDiscarded);
    addButton("保存并继续", "save", ButtonKind::filled, QDialog::Accepted)->setEnabled(saveEnabled);
    column->addWidget(title);
    column->addWidget(content);
    column->addLayout(buttons);
    dialog->open();
    const int result = co_await dialogEnd(dialog.data());
    // The QPointer turns null if the dialog is destroyed during the wait, for example with its
    // parent window. That is reported as no answer, distinct from a cancel.
    if (!dialog)
        co_return std::nullopt;
    dialog->deleteLater();
    switch (result) {
    case QDialog::Accepted:
        co_return DesktopPayrollLeaveAction::save;
    case kLeaveDiscarded:
        co_return DesktopPayrollLeaveAction::discard;
    default:
        co_return DesktopPayrollLeaveAction::cancel;
    }
}

// Success and failure share the same width, line count and duration; isError changes the tone
// alone.
void showPayrollMessage(QWidget *anchor, const QString &text, bool isError)
{
    kestrin::ui::showSnackNotice(anchor, text, kPayrollMessageWidth, kPayrollMessageLines, kestrin::ui::kSnackBarDefaultMs,
                                 isError ? kestrin::ui::SnackTone::error : kestrin::ui::SnackTone::neutral);
}

}  // namespace kestrin::finance
