#include "app/finance/spending/offline_spend_repositories.h"

#include "app/backend/api_exception.h"
#include "app/backend/app_errors.h"
#include "app/finance/spending/spend_demo_data.h"
#include "app/finance/spending/spend_document_detail.h"

#include <QCoroTimer>
#include <QDateTime>

#include <chrono>

namespace kestrin::finance {

using namespace std::chrono_literals;
using kestrin::backend::sessionUnavailableError;

QCoro::Task<SpendDocumentList> DemoSpendRepository::fetchSpendDocuments()
{
    co_return SpendDocumentList{demoSpendDocuments(), {}};
}

QCoro::Task<SpendDocumentDetail> DemoSpendRepository::fetchSpendDocumentDetail(qint64 id, FinanceSpendScene scene)
{
    // Kind and id must both match; an id found under another kind is not accepted.
    for (const SpendDocument &sample : demoSpendDocuments())
        if (sample.scene == scene && sample.id == id)
            co_return demoSpendDocumentDetail(sample);
    throw kestrin::backend::StateError(QStringLiteral("演示数据中没有这张单据"));
}

// An empty object, whatever the id, so a form that loads it falls back to its defaults.
QCoro::Task<Json> DemoSpendRepository::fetchSpendDraft(FinanceSpendScene, qint64)
{
    co_await QCoro::sleepFor(120ms);
    co_return Json::object();
}

QCoro::Task<QList<OffsettableAdvance>> DemoSpendRepository::fetchOffsettableAdvances()
{
    co_await QCoro::sleepFor(120ms);
    co_return demoOffsettableAdvances();
}

QCoro::Task<> DemoSpendRepository::createSpendDocument(FinanceSpendScene, Json, SpendChange)
{
    co_await QCoro::sleepFor(240ms);
}

QCoro::Task<SpendAttachmentFile> DemoSpendRepository::uploadSpendAttachment(LocalSpendFile, QString fileName, QString folder)
{
    // Nothing is read or sent. The id comes from the clock, and folder "a" with file "b.pdf" gives
    // "/mock/a/b.pdf".
    co_await QCoro::sleepFor(160ms);
    co_return SpendAttachmentFile{Json(QDateTime::currentMSecsSinceEpoch() * 1000),
                                  QStringLiteral("/mock/") + folder + QLatin1Char('/') + fileName, fileName};
}

QCoro::Task<SpendDocumentList> UnavailableSpendRepository::fetchSpendDocuments()
{
    throw sessionUnavailableError();
    // Never reached, but it makes the function a coroutine. The error is then stored in the task
    // and thrown where the caller awaits it, not at the call itself; the methods below rely on the
    // same thing.
    co_return {};
}

QCoro::Task<SpendDocumentDetail> UnavailableSpendRepository::fetchSpendDocumentDetail(qint64, FinanceSpendScene)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<Json> UnavailableSpendRepository::fetchSpendDraft(FinanceSpendScene, qint64)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<QList<OffsettableAdvance>> UnavailableSpendRepository::fetchOffsettableAdvances()
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<> UnavailableSpendRepository::createSpendDocument(FinanceSpendScene, Json, SpendChange)
{
    throw sessionUnavailableError();
    co_return;
}

QCoro::Task<SpendAttachmentFile> UnavailableSpendRepository::uploadSpendAttachment(LocalSpendFile, QString, QString)
{
    throw sessionUnavailableError();
    co_return {};
}

}  // namespace kestrin::finance
