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

// Builds the content with `build` (handed the action that closes the dialog or sheet) and shows
// it; completes when it closes. The bottom sheet is the shared SheetPanel in a BottomSheet.
using BizCloseAction = std::function<void()>;
QCoro::Task<> showBizDialog(QWidget *context, std::function<QWidget *(BizCloseAction close)> build, BizDialogOptions options);

}  // namespace kestrin::ui
