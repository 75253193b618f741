// The frame's modal panel dialog (the notification settings open in it).
#pragma once

#include <QCoroTask>

class QWidget;

namespace kestrin::frame {

// Shows panel in a modal dialog over parent's window: rounded corners of radius 14, no border,
// at most 620 x 620. Escape or a click outside closes it. Completes when it is closed; the dialog
// and the panel are deleted then. View key "desktop-frame-panel-dialog".
QCoro::Task<> showFramePanelDialog(QWidget *parent, QWidget *panel);

}  // namespace kestrin::frame
