// The confirmation asked before something is removed: a title, a line that may name outside text
// (shown as plain text), "取消" and a red confirm button. A click outside dismisses it.
#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace kestrin::ui {

class BarrierDialog;

struct ConfirmDialogTexts {
    // The dialog's view key; its parts carry it followed by "-title", "-content", "-cancel" and "-confirm".
    QString viewKey;
    QString title;
    QString content;
    QString confirmText;
    QString cancelText = QStringLiteral("取消");
};

// The dialog over parent's window, not yet shown; it deletes itself when closed. Cancel rejects it,
// confirm accepts it.
BarrierDialog *destructiveConfirmDialog(QWidget *parent, const ConfirmDialogTexts &texts);

// Shows the dialog and completes with true only when the confirm button was pressed (false for
// cancel, a click outside, or the window going away).
QCoro::Task<bool> confirmDestructive(QWidget *parent, ConfirmDialogTexts texts);

// The question every form asks before typed, unsaved work is dropped: "放弃填写", content ("表单中填写的内容
// 尚未保存，离开后将不会保留。确定离开吗？" when empty), "放弃并离开" and "继续填写". True only for 放弃并离开.
QCoro::Task<bool> confirmLeavingTypedWork(QWidget *parent, QString viewKey, QString content = {});

}  // namespace kestrin::ui
