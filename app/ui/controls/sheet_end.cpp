#include "app/ui/controls/sheet_end.h"

#include "app/ui/controls/sheet_panel.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>

namespace kestrin::ui {

QCoro::Task<> sheetEnd(BottomSheet *sheet)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> ended = promise->future();
    promise->start();
    const auto finish = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    // Waiting on "closed" alone never ends for a sheet destroyed while open.
    QObject::connect(sheet, &BottomSheet::closed, sheet, finish);
    QObject::connect(sheet, &QObject::destroyed, finish);
    co_await ended;
}

}  // namespace kestrin::ui
