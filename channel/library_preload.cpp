#include "channel/library_preload.h"

#include <QFile>

#include <dlfcn.h>

#include <future>
#include <mutex>

namespace kestrin::channel {

namespace {

struct PreloadState {
    std::mutex mutex;
    QString path;
    std::shared_future<void> done;
};

PreloadState &preloadState()
{
    static PreloadState state;
    return state;
}

} // namespace

void preloadApplicationLibrary(const QString &path)
{
    PreloadState &state = preloadState();
    const std::lock_guard lock(state.mutex);
    if (state.done.valid())
        return;
    state.path = path;
    const QByteArray file = QFile::encodeName(path);
    // The same flags as the load that uses it, so that load only takes another reference. A failed
    // load is left to that one to report; the library is never closed (it lives as long as the
    // process).
    state.done = std::async(std::launch::async, [file] { dlopen(file.constData(), RTLD_LAZY | RTLD_LOCAL); }).share();
}

void awaitPreloadedLibrary(const QString &path)
{
    std::shared_future<void> done;
    {
        PreloadState &state = preloadState();
        const std::lock_guard lock(state.mutex);
        if (state.path != path)
            return;
        done = state.done;
    }
    if (done.valid())
        done.wait();
}

} // namespace kestrin::channel
