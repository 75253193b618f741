// The message database's worker thread: work handed to it before it is destroyed still runs, in
// order, and every awaiting coroutine hears back.
#include "app/messaging/im/wk_database_worker.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <memory>

using kestrin::messaging::im::DatabaseWorker;

namespace {

TEST(DatabaseWorkerTest, JobsHandedOverJustBeforeTheWorkerEndsAllRunAndEveryAwaiterResumes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The race needs the worker to finish a batch just as the last jobs arrive, so it is tried many times.
    for (int round = 0; round < 200; ++round) {
        auto ran = std::make_shared<std::atomic<int>>(0);
        auto resumed = std::make_shared<int>(0);
        {
            DatabaseWorker worker;
            auto awaitJob = [](DatabaseWorker &worker, std::shared_ptr<std::atomic<int>> ran,
                               std::shared_ptr<int> resumed) -> QCoro::Task<void> {
                try {
                    co_await worker.runUnbound([ran] { ran->fetch_add(1); });
                } catch (...) {
                }
                ++*resumed;
            };
            for (int job = 0; job < 5; ++job)
                awaitJob(worker, ran, resumed);
        }
        ASSERT_EQ(ran->load(), 5) << "round " << round;
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return *resumed == 5; }, 2000)) << "round " << round;
    }
}

}  // namespace
