// Choosing files to attach: their paths, empty when cancelled. Every form that attaches files asks
// here; the default is the platform's file-open dialog, and tests put their own in place.
#pragma once

#include <QStringList>

#include <qcorotask.h>

#include <functional>

class QWidget;

namespace kestrin::ui {

using FilePathPicker = std::function<QCoro::Task<QStringList>(QWidget *context)>;

// An empty picker puts the dialog back.
void setFilePathPicker(FilePathPicker picker);
QCoro::Task<QStringList> pickFilePaths(QWidget *context);

}  // namespace kestrin::ui
