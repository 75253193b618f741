#include "app/messaging/im/wk_database_worker.h"

#include <QMetaObject>

namespace kestrin::messaging::im {

DatabaseWorker::DatabaseWorker()
    : m_context(new QObject), m_database(std::make_shared<std::unique_ptr<SQLite::Database>>())
{
    m_thread.setObjectName(QStringLiteral("message-database"));
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

DatabaseWorker::~DatabaseWorker()
{
    // The worker quits itself as its last job: everything handed over before (the marks written at
    // logout, a pending close) runs first and every awaiter hears back. Quitting from here could end
    // the thread's loop before those jobs ran, or before it even started, dropping them.
    auto database = m_database;
    QThread *thread = &m_thread;
    post([database, thread] {
        database->reset();
        thread->quit();
    });
    m_thread.wait();
}

void DatabaseWorker::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

QCoro::Task<> DatabaseWorker::runUnbound(std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<std::exception_ptr>>();
    QFuture<std::exception_ptr> future = promise->future();
    promise->start();
    post([promise, job = std::move(job)] {
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        promise->addResult(error);
        promise->finish();
    });
    const std::exception_ptr error = co_await future;
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> DatabaseWorker::open(QString path)
{
    m_open = false;
    auto database = m_database;
    co_await runUnbound([database, path] {
        database->reset();
        *database = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    });
    m_open = true;
}

QCoro::Task<> DatabaseWorker::close()
{
    m_open = false;
    auto database = m_database;
    co_await runUnbound([database] { database->reset(); });
}

}  // namespace kestrin::messaging::im
