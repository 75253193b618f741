// The outcome notice of the approval centre, also used for detail-load failures and input checks:
// on the wide page a 420 px snack bar of "title：message" (two lines, 3 s) replacing the one
// shown; on the compact page a bottom sheet with the title over the message.
#pragma once

#include <QString>

class QWidget;

namespace kestrin::approval {

void showApprovalResult(QWidget *anchor, bool wide, const QString &title, const QString &message);

}  // namespace kestrin::approval
