// Line icons of the sidebar and its account footer, painted in any colour and size.
#pragma once

#include "app/ui/app_enums.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace kestrin::frame {

enum class SidebarIcon { dashboard, chat, business, factCheck, wallet, person, switchSpace, logout, more };

// workbench dashboard, message chat bubble, business case, approval fact check, finance wallet, mine person.
SidebarIcon sectionIcon(ui::AppShellTab tab);

void paintSidebarIcon(QPainter &painter, SidebarIcon icon, const QRectF &rect, const QColor &color);
QIcon sidebarIcon(SidebarIcon icon, const QColor &color, int size);

}  // namespace kestrin::frame
