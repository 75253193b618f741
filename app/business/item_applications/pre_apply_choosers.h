// The sheets and dialogs of the item-application list: the status and type filter sheets, the type
// chooser of a new application, and the confirmation of revoke and delete.
#pragma once

#include "app/business/item_applications/pre_apply_rules.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace kestrin::business::preapply {

// A filter choice: none when the sheet was closed without one; else the row's value (none for the
// "all" row). Rows carry the view keys "pre-apply-filter-option-" + value, or "-all".
using PreApplyFilterChoice = std::optional<std::optional<QString>>;
QCoro::Task<PreApplyFilterChoice> showPreApplyFilterSheet(QWidget *anchor, std::optional<QString> current,
                                                          QList<PreApplyOption> options, QString title);

// The chosen type code (rows "pre-apply-type-choice-" + code), none when closed.
QCoro::Task<std::optional<QString>> showPreApplyTypePicker(QWidget *anchor);

// Title, message, "取消" (pre-apply-confirm-cancel) and the confirm button (pre-apply-confirm-ok);
// a click outside counts as not confirmed.
QCoro::Task<bool> confirmPreApplyAction(QWidget *anchor, QString title, QString message, QString confirmLabel,
                                        bool destructive);

}  // namespace kestrin::business::preapply
