// Which sections the signed-in frame offers, which one it shows, and their names.
#pragma once

#include "app/ui/app_enums.h"

#include <QList>
#include <QString>

namespace kestrin::backend {
struct SignedInUser;
}

namespace kestrin::frame {

// workbench, message and mine in a personal space; all six otherwise, in sidebar order.
QList<ui::AppShellTab> shownSections(const backend::SignedInUser &user);
// The current section when it is shown, else the first shown one.
ui::AppShellTab displayedSection(ui::AppShellTab current, const QList<ui::AppShellTab> &shown);

// "工作台", "消息", "业务", "审批", "财务", "我的".
QString sectionLabel(ui::AppShellTab tab);
// The value name ("workbench"), used in view keys.
QString sectionKey(ui::AppShellTab tab);

}  // namespace kestrin::frame
