// The business dialog: centred, at most the given width and 88 % of the window height, radius 14,
// with a close button ("关闭") at the top right; or, without the centred form, a bottom sheet.
#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;
class QDialog;

namespace kestrin::ui {

struct BizDialogOptions
{
    int maxWidth = 720;
    QString closeKey;
    QString dialogKey;
    bool centred = true;  // false: a bottom sheet
    int contentHeight = 0;  // 0: as high as the content wants
};

// The dialog is created and opened; `build` gets the dialog to parent (and close) its content.
// Completes when the dialog closes.
QCoro::Task<> showBizDialog(QWidget *context, std::function<QWidget *(QDialog *dialog)> build, BizDialogOptions options);

}  // namespace kestrin::ui
