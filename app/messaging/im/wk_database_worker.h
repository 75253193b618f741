#pragma once
// One thread that owns one SQLite connection: every statement of the message store runs there, one
// job at a time, and the result (or the error) comes back to the awaiting coroutine's thread.

#include <SQLiteCpp/Database.h>

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

namespace kestrin::messaging::im {

// The store has no open database.
class DatabaseClosedError : public std::runtime_error {
public:
    DatabaseClosedError() : std::runtime_error("message database is not open") {}
};

class DatabaseWorker {
public:
    DatabaseWorker();
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    // Runs fn(database) on the worker thread. Throws DatabaseClosedError when no database is open.
    template <typename Fn>
    auto run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn, SQLite::Database &>>;

    // Opens (creating) the file on the worker, replacing an open one; closes without a path.
    QCoro::Task<> open(QString path);
    QCoro::Task<> close();
    bool isOpen() const { return m_open; }
    // Runs job on the worker whether or not a database is open (file work beside the database);
    // its exception comes back to the caller.
    QCoro::Task<> runUnbound(std::function<void()> job);

private:
    void post(std::function<void()> job);

    QThread m_thread;
    QObject *m_context;  // lives on m_thread
    std::shared_ptr<std::unique_ptr<SQLite::Database>> m_database;  // touched on the worker only
    bool m_open = false;  // UI thread's view
};

template <typename Fn>
auto DatabaseWorker::run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn, SQLite::Database &>>
{
    using Result = std::invoke_result_t<Fn, SQLite::Database &>;
    using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    using Outcome = std::variant<std::exception_ptr, Stored>;

    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    auto database = m_database;
    post([promise, database, fn = std::move(fn)]() mutable {
        try {
            if (!*database)
                throw DatabaseClosedError();
            if constexpr (std::is_void_v<Result>) {
                fn(**database);
                promise->addResult(Outcome(std::in_place_index<1>));
            } else {
                promise->addResult(Outcome(std::in_place_index<1>, fn(**database)));
            }
        } catch (...) {
            promise->addResult(Outcome(std::in_place_index<0>, std::current_exception()));
        }
        promise->finish();
    });
    Outcome outcome = co_await future;
    if (outcome.index() == 0)
        std::rethrow_exception(std::get<0>(outcome));
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(std::get<1>(outcome));
}

}  // namespace kestrin::messaging::im
