// Libraries of ours in the data folder beside the program that a screen loads when it first needs
// them, so that the program neither links nor maps their engines at start.
#pragma once

#include <QFunctionPointer>

namespace kestrin::backend {

// Loads data/<fileName> beside the program (once; it stays loaded) and returns its entry point, or
// null with a warning when the library cannot be loaded or lacks the entry.
QFunctionPointer loadDataModuleEntry(const char *fileName, const char *entry);

}  // namespace kestrin::backend
