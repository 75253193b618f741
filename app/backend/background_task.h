#pragma once
// Runs blocking file work (hashing an installer, copying the updater) on Qt's global thread pool
// and resumes the awaiting coroutine on its own thread with the result or the exception, always
// from that thread's event loop: even work that ends before it is awaited never continues the
// caller inline, so the caller's next statements run first whatever the timing.
//
// Throughout the update client a coroutine taking arguments by value is started in a statement of
// its own and awaited afterwards: g++ 12 destroys such arguments twice when the call is written
// inside the co_await expression.

#include <QCoroSignal>
#include <QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <type_traits>
#include <variant>

namespace kestrin::backend {

namespace detail {

template <typename Body>
class BackgroundRunnable final : public QRunnable {
public:
    explicit BackgroundRunnable(Body body) : m_body(std::move(body)) {}
    void run() override { m_body(); }

private:
    Body m_body;
};

} // namespace detail

template <typename Fn>
auto runInBackground(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn>>
{
    using Result = std::invoke_result_t<Fn>;
    using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    using Outcome = std::variant<std::exception_ptr, Stored>;

    QPromise<Outcome> promise;
    QFuture<Outcome> future = promise.future();
    promise.start();
    auto body = [promise = std::move(promise), fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                fn();
                promise.addResult(Outcome(std::in_place_index<1>));
            } else {
                promise.addResult(Outcome(std::in_place_index<1>, fn()));
            }
        } catch (...) {
            promise.addResult(Outcome(std::in_place_index<0>, std::current_exception()));
        }
        promise.finish();
    };
    QFutureWatcher<Outcome> watcher;
    watcher.setFuture(future);  // reports the end through a posted event, even when it has already come
    QThreadPool::globalInstance()->start(new detail::BackgroundRunnable<decltype(body)>(std::move(body)));
    co_await qCoro(&watcher, &QFutureWatcher<Outcome>::finished);
    Outcome outcome = future.result();
    if (outcome.index() == 0)
        std::rethrow_exception(std::get<0>(outcome));
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(std::get<1>(outcome));
}

} // namespace kestrin::backend
