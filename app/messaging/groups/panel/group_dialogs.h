#pragma once
// The small dialogs of the group panel: a confirmation with a coloured button, the member menu,
// and the one-field text editor. Each opens over the anchor's window and is closed by a tap
// outside without a result.

#include "app/messaging/groups/panel/group_roles.h"
#include "app/messaging/groups/panel/group_panel_style.h"

#include <QCoroTask>
#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace kestrin::messaging {

struct GroupConfirmation {
    QString title;
    QString message;
    QColor buttonColor = kGroupPrimaryColor;
    QString buttonLabel = QStringLiteral("确认");
    bool buttonEnabled = true;
};

// "取消" and a filled button; true only when the filled button closed it.
QCoro::Task<bool> confirmGroupAction(QWidget *anchor, GroupConfirmation confirmation);

// The sheet "成员操作": the chosen entry's key, none when closed otherwise.
QCoro::Task<std::optional<QString>> showGroupMemberMenu(QWidget *anchor, QList<GroupMemberActionEntry> entries);

struct GroupTextEditorRequest {
    QString title;
    QString initialText;
    QString hint;
    std::optional<int> maxLength;
    int lines = 1;
};

// The trimmed text on "保存", none on "取消" or outside. A one-line editor refuses an empty text
// with "内容不能为空" and stays open; a multi-line one accepts it.
QCoro::Task<std::optional<QString>> showGroupTextEditor(QWidget *anchor, GroupTextEditorRequest request);

}  // namespace kestrin::messaging
