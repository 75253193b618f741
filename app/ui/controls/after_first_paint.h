#pragma once
// Work that a window's first frame does not need: it starts once that frame is on screen.

#include <functional>

class QWidget;

namespace kestrin::ui {

// Calls callback once, on the event-loop turn after widget was first painted (so after that frame
// has been handed to the display). Nothing is called when the widget goes before it is painted.
void runAfterFirstPaint(QWidget *widget, std::function<void()> callback);

}  // namespace kestrin::ui
