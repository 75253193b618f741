#include "app/ui/controls/callback_end.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFuture>
#include <QPromise>

#include <chrono>
#include <memory>

namespace kestrin::ui {

QCoro::Task<> callbackEnd(std::function<void(std::function<void()>)> subscribe)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> ended = promise->future();
    promise->start();
    subscribe([promise] {
        if (!promise->future().isFinished())
            promise->finish();
    });
    promise.reset();  // the callback holds it now: dropped uncalled, the wait ends too
    co_await ended;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

}  // namespace kestrin::ui
