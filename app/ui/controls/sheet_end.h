#pragma once
// Waiting for a bottom sheet to close without being stranded when the sheet goes with its window.

#include <QCoroTask>

namespace kestrin::ui {

class BottomSheet;

// Completes when the sheet is closed, or when it is destroyed first (its window went). Resumes
// from the event loop.
QCoro::Task<> sheetEnd(BottomSheet *sheet);

}  // namespace kestrin::ui
