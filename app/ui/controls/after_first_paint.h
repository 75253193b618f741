#pragma once
// Work that a window's first frame does not need: it starts once that frame is on screen.

#include <functional>

class QWidget;

namespace kestrin::ui {

// Calls callback once, on the event-loop turn after widget was first painted (so after that frame
// has been handed to the display), or after fallbackMs when it has not been painted by then (a
// window started hidden). Nothing is called when the widget goes first.
void runAfterFirstPaint(QWidget *widget, std::function<void()> callback, int fallbackMs = 1000);

}  // namespace kestrin::ui
