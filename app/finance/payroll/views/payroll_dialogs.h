// The payroll page's questions and notices on the shared controls: the confirmations, the
// unsaved-change prompt and the floating message.
#pragma once

#include "app/finance/payroll/payroll_prompts.h"

class QWidget;

namespace kestrin::finance {

inline constexpr const char *kPayrollConfirmDialogKey = "desktop-payroll-confirm-dialog";
inline constexpr const char *kPayrollUnsavedDialogKey = "desktop-payroll-unsaved-dialog";

// "取消" and the confirm button (red for a danger question); a click outside answers no.
QCoro::Task<bool> askPayrollConfirmation(QWidget *parent, PayrollConfirmation question);

// "工资数据尚未保存" with "取消", "放弃修改" and "保存并继续" (disabled unless saveEnabled); a click
// outside does not close it. None when it goes without an answer.
QCoro::Task<std::optional<DesktopPayrollLeaveAction>> askPayrollLeave(QWidget *parent, QString text, bool saveEnabled);

// The page's floating notice: 360 wide for 4 s, in the error colour for a failure.
void showPayrollMessage(QWidget *anchor, const QString &text, bool isError);

}  // namespace kestrin::finance
