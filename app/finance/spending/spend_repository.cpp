/*
 * Holds what the spend repositories share: the endpoint of each kind, the ledger keys, the
 * comparison of a sent save with a document read back, and the choice of implementation. Ledger
 * keys take their kind from the last part of the endpoint, so changing that part also changes the
 * keys saves are held under.
 */
#include "app/finance/spending/spend_repository.h"

#include "app/backend/change_ledger.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/finance/spending/http_spend_repository.h"
#include "app/finance/spending/offline_spend_repositories.h"

namespace kestrin::finance {

SpendRepository::SpendRepository() : m_changes(std::make_shared<kestrin::backend::ChangeLedger>()) {}

SpendRepository::~SpendRepository() = default;

QCoro::Task<kestrin::backend::CreateReadOutcome> SpendRepository::readLostCreate(FinanceSpendScene, Json,
                                                                                 std::optional<QSet<QString>>,
                                                                                 std::optional<qint64>)
{
    co_return kestrin::backend::CreateReadOutcome{};
}

bool spendDocumentShows(Json sent, const Json &read)
{
    sent.erase("submit");
    // erase returns the next member, so the iterator is stepped by hand only when the member is
    // kept.
    for (auto it = sent.begin(); it != sent.end();) {
        if (it->is_null())
            it = sent.erase(it);
        else
            ++it;
    }
    return kestrin::backend::recordShows(sent, read);
}

QString spendChangeKey(FinanceSpendScene scene, const QString &document)
{
    // Section -1 is the part after the last slash: "/financial/payment" with "create" gives
    // "payment:create".
    return kestrin::backend::changeKey(u"spend", spendEndpoint(scene).section(QLatin1Char('/'), -1) + QLatin1Char(':') + document);
}

QString spendCreateKindKey(FinanceSpendScene scene)
{
    return spendChangeKey(scene, QStringLiteral("create"));
}

QString spendEndpoint(FinanceSpendScene scene)
{
    switch (scene) {
    case FinanceSpendScene::expenseReimbursement:
        return QStringLiteral("/financial/expense-reimbursement");
    case FinanceSpendScene::paymentRequest:
        return QStringLiteral("/financial/payment");
    case FinanceSpendScene::personalAdvance:
        return QStringLiteral("/financial/personal-advance");
    }
    return QString();
}

SpendRepositoryPtr createSpendRepository(const kestrin::backend::SessionStore &store, bool production)
{
    // A client, when there is one, wins in either build; production is looked at only without it,
    // which keeps the demonstration source out of a production build.
    if (auto client = kestrin::backend::createSessionApiClient(store))
        return std::make_shared<HttpSpendRepository>(std::move(client));
    if (production)
        return std::make_shared<UnavailableSpendRepository>();
    return std::make_shared<DemoSpendRepository>();
}

}  // namespace kestrin::finance
