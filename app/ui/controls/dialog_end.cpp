#include "app/ui/controls/dialog_end.h"

#include <QCoroFuture>
#include <QDialog>
#include <QPromise>

#include <memory>

namespace kestrin::ui {

QCoro::Task<int> dialogEnd(QDialog *dialog)
{
    auto promise = std::make_shared<QPromise<int>>();
    QFuture<int> ended = promise->future();
    promise->start();
    const auto finish = [promise](int result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    // Waiting on "finished" alone never ends for a dialog destroyed while open.
    QObject::connect(dialog, &QDialog::finished, dialog, finish);
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
    co_return co_await ended;
}

}  // namespace kestrin::ui
