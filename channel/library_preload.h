#pragma once
// Loading the application library ahead of time. Loading it maps it and the libraries it needs
// (Qt Network, SQLite, secure storage) and runs their initialisers: work that does not need the
// toolkit, so the host starts it on a thread of its own before it builds the application object,
// and the two overlap. Engine::run then takes the loaded library instead of waiting for it all.

#include <QString>

namespace kestrin::channel {

// Starts loading the library at path on a thread of its own. Once per process; later calls are
// ignored.
void preloadApplicationLibrary(const QString &path);

// Waits until a load of path begun by preloadApplicationLibrary has ended. Returns at once when no
// load of that file was begun.
void awaitPreloadedLibrary(const QString &path);

} // namespace kestrin::channel
