#pragma once
// Waiting, in a coroutine, for a one-time callback that something else calls when its work ends.

#include <QCoroTask>

#include <functional>

namespace kestrin::ui {

// Hands `subscribe` a callback and completes once it has been called, or dropped uncalled; then
// after one more turn of the event loop, so that what else reacts to the same end has run.
QCoro::Task<> callbackEnd(std::function<void(std::function<void()>)> subscribe);

}  // namespace kestrin::ui
