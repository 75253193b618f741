// A menu row that a plain QAction cannot draw: its label in a colour of its own (the red of a
// destructive choice), at a fixed height. Choosing it triggers the returned action and closes the
// menu, as a plain row does.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QAction;
class QMenu;

namespace kestrin::ui {

QAction *addColouredMenuRow(QMenu *menu, const QIcon &icon, const QString &label, const QColor &textColour, int height);

}  // namespace kestrin::ui
