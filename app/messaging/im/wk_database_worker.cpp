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
    auto database = m_database;
    post([database] { database->reset(); });
    m_thread.quit();
    m_thread.wait();
}

void DatabaseWorker::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

QCoro::Task<> DatabaseWorker::open(QString path)
{
    auto promise = std::make_shared<QPromise<std::exception_ptr>>();
    QFuture<std::exception_ptr> future = promise->future();
    promise->start();
    auto database = m_database;
    post([promise, database, path] {
        std::exception_ptr error;
        try {
            database->reset();
            auto opened = std::make_unique<SQLite::Database>(path.toStdString(),
                                                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            *database = std::move(opened);
        } catch (...) {
            error = std::current_exception();
        }
        promise->addResult(error);
        promise->finish();
    });
    m_open = false;
    const std::exception_ptr error = co_await future;
    if (error)
        std::rethrow_exception(error);
    m_open = true;
}

QCoro::Task<> DatabaseWorker::close()
{
    m_open = false;
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    auto database = m_database;
    post([promise, database] {
        database->reset();
        promise->finish();
    });
    co_await future;
}

}  // namespace kestrin::messaging::im
